#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/answer_head.h"
#include "offline/single_page.h"
#include "platform/error_record.h"

namespace vok::run {

// What is made of an HTML page once its answer is stored. Every mode adds
// the charset the server named in its header alone to the page itself
// (offline::WithCharsetMeta), so that a browser opening the file reads it as
// the server meant.
enum class SaveMode {
  kRaw,     // the page as it came
  kLinks,   // its addresses made absolute, links to pages of the run pointing at their files
  kSingle,  // kLinks, and its images, stylesheets and fonts embedded: one file
};

// The mode of a name: "raw", "links" or "single"; none for another.
std::optional<SaveMode> ParseSaveMode(std::string_view name);

// How a run saves its HTML pages.
struct PageSaving {
  SaveMode mode = SaveMode::kRaw;
  // For kSingle: the most bytes of one requisite, and of one page with all
  // it embeds; a requisite past either is left out.
  std::size_t max_requisite_bytes = std::size_t{10} << 20;
  std::size_t max_page_bytes = std::size_t{50} << 20;
};

// The files a run stored its pages in, by the pages' addresses: the link
// as the result page gave it and where the page was found in the end, each
// read as a browser reads an address (its fragment dropped).
class StoredPages {
 public:
  void Add(std::string_view address, const std::string& file);
  // The file's name (without its folder: every page lies in the output
  // folder), or none.
  std::optional<std::string> FileOf(std::string_view address) const;

 private:
  std::map<std::string, std::string, std::less<>> files_;
};

// An HTML page stored in a run, for the pass at the run's end.
struct SavedPage {
  std::string file_name;  // the page file, with its folder
  std::string address;    // where the page was found in the end
};

// Makes of the HTML page stored in file_name, found in the end at address
// with the answer head, what the mode asks: for kLinks its addresses
// absolute and its links to pages stored pointing at their files, the link
// back left as it is. A page that cannot be rewritten stays as it was
// stored: false with the reason in *error.
bool FinishStoredPage(const SavedPage& page, const net::AnswerHead& head, SaveMode mode,
                      const StoredPages& stored, platform::ErrorRecord* error);

// What a page made one file went without, and how it went.
struct SingleFileResult {
  bool made = false;    // the page was read and written as one file
  std::string summary;  // "12 requisites embedded, 1 left out"
  std::vector<offline::LeftOut> left_out;
};

// The answer for requisite, the one copy named last; copy tells what it
// names after it, for a fetcher that asks for several at once.
using RequisiteFetcher = std::function<offline::FetchedRequisite(
    const offline::Requisite& requisite, const offline::SinglePage& copy)>;

// Makes the HTML page stored as page one file (offline::SinglePage): each
// requisite fetched in page order with fetch, until halted says the run
// must stop asking (Stop, Skip), what was not fetched left out; then the
// header's charset added as FinishStoredPage adds it. A page that cannot be
// rewritten stays as it was stored: false with the reason in *error.
bool SaveAsSingleFile(const SavedPage& page, const net::AnswerHead& head, const PageSaving& saving,
                      const StoredPages& stored, const RequisiteFetcher& fetch,
                      const std::function<bool()>& halted, SingleFileResult* result,
                      platform::ErrorRecord* error);

// At the end of a kLinks or kSingle run: the links of every page stored to pages
// stored after it point at their files too. A page that cannot be rewritten
// is left as it was.
void PointLinksAtLaterPages(const std::vector<SavedPage>& pages, const StoredPages& stored);

}  // namespace vok::run
