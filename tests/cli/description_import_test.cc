// vok-cli --import-opensearch: a search description file made into a
// section of the services file, and the files it refuses.
#include "cli/description_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "cli/cli_options.h"
#include "config/description_file.h"
#include "simulator/web_formats.h"
#include "support/temp_dir.h"

namespace vok::cli {
namespace {

// Parsing only reports the choice: the outcome is kImport and text holds the file name, while the
// import itself is a separate call to ImportDescription. The words after the file name change
// neither value.
TEST(ImportOpenSearchOption, NamesTheFileAndRunsNothing) {
  const ParseResult parsed =
      ParseCommandLine({"vok-cli", "--import-opensearch", "saved.xml", "some", "term"});
  EXPECT_EQ(parsed.outcome, ParseResult::Outcome::kImport);
  EXPECT_EQ(parsed.text, "saved.xml");
  EXPECT_NE(ParseCommandLine({"vok-cli", "--help"}).text.find("--import-opensearch <FILE>"),
            std::string::npos);
}

// Each section is compared whole, so the wording of the notes and the order of the keys both
// count. An address with {startIndex} comes with index_offset=0, one with {startPage} with
// page_offset=1.
TEST(ImportDescription, PrintsTheSectionOfEachOfTheSimulatorsDescriptions) {
  const std::pair<simulator::WebFormat, const char*> cases[] = {
      {simulator::WebFormat::kHtml,
       "[service:Vok Web]\n"
       "; The address asks for no number of results per page: 10 are assumed; "
       "results_per_page says how many a page lists.\n"
       "; Its results are HTML pages: every link of a page is taken; begin and end narrow them "
       "to the list of results.\nformat=html\n"
       "query=http://search.vok.test/search?q={searchTerms}&start={startIndex}\n"
       "results_per_page=10\nindex_offset=0\n"},
      {simulator::WebFormat::kRss,
       "[service:Vok Web RSS]\nformat=rss\n"
       "query=http://search.vok.test/search?q={searchTerms}&format=rss&start={startIndex}&count="
       "{count}\nresults_per_page=10\nindex_offset=0\n"},
      {simulator::WebFormat::kAtom,
       "[service:Vok Web Atom]\nformat=atom\n"
       "query=http://search.vok.test/search?q={searchTerms}&format=atom&page={startPage}&count="
       "{count}\nresults_per_page=10\npage_offset=1\n"},
      {simulator::WebFormat::kJson,
       "[service:Vok Web JSON]\nformat=json\n"
       "query=http://search.vok.test/search?q={searchTerms}&format=json&pageno={startPage}\n"
       "page_offset=1\n"},
  };
  const testing::TempDir dir;
  for (const auto& [format, section] : cases) {
    const std::string file = dir.File("opensearch.xml");
    // Every case writes the same file name again, so each import must see only the description
    // written just before it.
    testing::WriteFile(file, simulator::BuildDescription(format, "search.vok.test"));
    std::string out;
    std::string error;
    EXPECT_EQ(ImportDescription(file, &out, &error), 0) << error;
    EXPECT_EQ(out,
              "; Made by vok-cli --import-opensearch from a search description; add it to "
              "services.ini.\n" +
                  std::string(section));
    EXPECT_EQ(error, "");
  }
}

// Status 1 is for a file that was read but holds something else; status 2 is for one that is too
// large or cannot be read.
TEST(ImportDescription, SaysWhyAFileGivesNoSection) {
  const testing::TempDir dir;
  const std::string html = dir.File("page.htm");
  testing::WriteFile(html, "<html><body>a page</body></html>");
  const std::string large = dir.File("large.xml");
  // One byte past the bound. Blanks are no description either, so status 2 rather than 1 shows
  // that size is judged before content. The expected message spells the bound out as 1048576 and
  // must change along with the constant.
  testing::WriteFile(large, std::string(config::kMaxDescriptionBytes + 1, ' '));
  // A pipe chosen by mistake is refused at once rather than waited on.
  const std::string pipe = dir.File("pipe.xml");
  // Without the pipe its case would meet a missing file and fail for the wrong reason, so the test
  // stops here.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    std::string file;
    int status;
    std::string error;
  } cases[] = {
      {html, 1,
       "vok-cli: \"" + html + "\": The file is no search description: its root element is <html>"},
      {large, 2,
       "vok-cli: \"" + large + "\": larger than 1048576 bytes, which no search description is"},
      {dir.File("none.xml"), 2,
       "vok-cli: \"" + dir.File("none.xml") + "\": cannot read the search description: "},
      {pipe, 2,
       "vok-cli: \"" + pipe + "\": cannot read the search description: Not a regular file"},
  };
  for (const auto& c : cases) {
    std::string out;
    std::string error;
    EXPECT_EQ(ImportDescription(c.file, &out, &error), c.status) << c.file;
    // Only the start is compared, because the message for the missing file goes on after its last
    // colon with a reason not spelled out here. An error shorter than expected still fails, as
    // substr then returns all of it.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error);
    EXPECT_EQ(out, "");
  }
}

}  // namespace
}  // namespace vok::cli
