/*
 * Turns HTML pages already stored on disk into what a save mode asks for, by rewriting their files
 * through RewriteStoredPage. A rewrite of links takes a LinkContext made of the page's final
 * address and the StoredPages map, with the link back marked as a range to keep. A link can point
 * at a local file only once its address is in the map, so PointLinksAtLaterPages goes over the
 * pages again when the later ones are known.
 */
#include "run/page_saving.h"

#include <filesystem>

#include "net/web_address.h"
#include "offline/charset_meta.h"
#include "offline/link_rewriter.h"
#include "output/entry_lines.h"
#include "run/stored_page.h"
#include "services/html_tree.h"

namespace vok::run {
namespace {

// An address as a browser reads it, without its fragment, so that two
// spellings of one address (HTTP://Host/a#x, http://host/a) meet.
std::string AddressKey(std::string_view address) {
  // Resolving the address against itself gives its absolute form; one that cannot be resolved is
  // its own key, so Add and FileOf still agree on it.
  return net::ResolveReference(address, address).value_or(std::string(address));
}

// The part of a stored page that is the link back, written by the page
// receiver at its top or its bottom: left as it is by a rewrite.
void KeepLinkBack(std::string_view page, const std::string& address,
                  offline::LinkContext* context) {
  // Both lines are built anew and compared byte for byte, so they are found only when the page was
  // stored with this same address and a CRLF end.
  const std::string top = output::TopLinkLine(address) + "\r\n";
  const std::string bottom = output::BottomLinkLine(address) + "\r\n";
  if (page.starts_with(top)) {
    context->keep_begin = 0;
    context->keep_end = top.size();
  } else if (page.ends_with(bottom)) {
    // The range is half open: in a page of 1000 bytes whose bottom line takes 60, it runs from 940
    // to 1000.
    context->keep_begin = page.size() - bottom.size();
    context->keep_end = page.size();
  }
}

// The context's local_file holds stored by reference, so a context must not outlive the map.
offline::LinkContext ContextOf(const SavedPage& page, const StoredPages& stored) {
  offline::LinkContext context;
  context.final_address = page.address;
  context.resolve = [](std::string_view base, std::string_view reference) {
    return net::ResolveReference(base, reference);
  };
  context.local_file = [&stored](std::string_view address) { return stored.FileOf(address); };
  return context;
}

}  // namespace

std::optional<SaveMode> ParseSaveMode(std::string_view name) {
  if (name == "raw") return SaveMode::kRaw;
  if (name == "links") return SaveMode::kLinks;
  if (name == "single") return SaveMode::kSingle;
  return std::nullopt;
}

void StoredPages::Add(std::string_view address, const std::string& file) {
  // A later page under the same key replaces the file name of the earlier one.
  files_[AddressKey(address)] = std::filesystem::path(file).filename().string();
}

std::optional<std::string> StoredPages::FileOf(std::string_view address) const {
  const auto found = files_.find(AddressKey(address));
  if (found == files_.end()) return std::nullopt;
  return found->second;
}

bool FinishStoredPage(const SavedPage& page, const net::AnswerHead& head, SaveMode mode,
                      const StoredPages& stored, platform::ErrorRecord* error) {
  const std::string charset = offline::CharsetOfContentType(head.content_type);
  // A raw page without a charset from the header has nothing to change, so no rewrite is started.
  if (charset.empty() && mode == SaveMode::kRaw) return true;
  // A page the tokenizer would not read is left as it came.
  return RewriteStoredPage(
      page.file_name, services::kMaxTokenizedBytes,
      [&](std::string_view bytes, std::string* out) {
        std::string linked(bytes);
        if (mode == SaveMode::kLinks) {
          offline::LinkContext context = ContextOf(page, stored);
          KeepLinkBack(bytes, page.address, &context);
          offline::RewriteLinks(bytes, context, &linked);
        }
        *out = offline::WithCharsetMeta(linked, charset);
        return true;
      },
      error);
}

bool SaveAsSingleFile(const SavedPage& page, const net::AnswerHead& head, const PageSaving& saving,
                      const StoredPages& stored, const RequisiteFetcher& fetch,
                      const std::function<bool()>& halted, SingleFileResult* result,
                      platform::ErrorRecord* error) {
  const std::string charset = offline::CharsetOfContentType(head.content_type);
  offline::SinglePageLimits limits;
  limits.max_requisite_bytes = saving.max_requisite_bytes;
  limits.max_page_bytes = saving.max_page_bytes;
  return RewriteStoredPage(
      page.file_name, services::kMaxTokenizedBytes,
      [&](std::string_view bytes, std::string* out) {
        offline::LinkContext context = ContextOf(page, stored);
        KeepLinkBack(bytes, page.address, &context);
        offline::SinglePage single(bytes, context, limits);
        // halted is asked before each requisite, so a Stop takes effect between two fetches;
        // Finish still runs, on what was embedded by then.
        while (!halted()) {
          const std::optional<offline::Requisite> next = single.Next();
          if (!next) break;
          single.Deliver(fetch(*next, single));
        }
        *out = offline::WithCharsetMeta(single.Finish(), charset);
        result->made = true;
        result->summary = single.Summary();
        result->left_out = single.left_out();
        return true;
      },
      error);
}

void PointLinksAtLaterPages(const std::vector<SavedPage>& pages, const StoredPages& stored) {
  for (const SavedPage& page : pages) {
    // A failure is dropped and the loop goes on, so one page that cannot be rewritten does not
    // keep the others from their links.
    platform::ErrorRecord ignored;
    RewriteStoredPage(
        page.file_name, services::kMaxTokenizedBytes,
        [&](std::string_view bytes, std::string* out) {
          offline::LinkContext context = ContextOf(page, stored);
          KeepLinkBack(bytes, page.address, &context);
          return offline::PointLinksAtFiles(bytes, context, out);
        },
        &ignored);
  }
}

}  // namespace vok::run
