// The pages a vok-cli run stores, as a reader opens them offline: the real
// binary runs a search service of the user's own on loopback whose result
// page links the pages, and headless Chromium renders each page online and
// its stored file with the network closed; the two pictures are compared
// pixel by pixel. Skipped with one message where there is no browser.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linked_answers.h"
#include "support/browser_environment.h"
#include "support/charset_pages.h"
#include "support/headless_browser.h"
#include "support/loopback_server.h"
#include "support/result_pages.h"
#include "support/site_folder.h"
#include "support/temp_dir.h"

namespace vok::testing {
namespace {

constexpr int kServerMs = 240000;
// The most pixels a stored page may differ by from the page online.
constexpr double kMostDiffering = 0.01;
const std::string kFixtures = VOK_SOURCE_DIR "/tests/offline/fixtures";
const std::string kRenders = VOK_BINARY_DIR "/tests/e2e/renders";

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new BrowserEnvironment(kRenders));

class StoredOfflineRenderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(site.Listening()); }

  // Runs vok-cli with --save mode over the paths; the output folder.
  std::string Run(const std::string& mode, const std::vector<std::string>& paths) {
    return site.Run(paths, mode, {"--save", mode});
  }

  // Stored page file n of a run into out without its link back, which the
  // page online has not, so that the pictures show the page alone.
  std::string PageAlone(const std::string& out, int n) const {
    const std::string file = out + "/prefix" + std::to_string(n) + ".htm";
    std::string stored = ReadFile(file);
    const std::string link_back = BottomLink(site.Link(site.link_path(n)));
    EXPECT_TRUE(stored.ends_with(link_back)) << file;
    if (stored.ends_with(link_back)) stored.resize(stored.size() - link_back.size());
    const std::string alone = out + "/alone" + std::to_string(n) + ".htm";
    WriteFile(alone, stored);
    return alone;
  }

  LinkedAnswers site{kServerMs, ServeFolder(kFixtures)};
};

void ExpectAlike(const std::string& online, const std::string& offline, const std::string& name) {
  const PictureDifference difference = ComparePictures(online, offline);
  ASSERT_TRUE(difference.read) << difference.error;
  EXPECT_LT(difference.fraction(), kMostDiffering)
      << difference.differing << " of " << difference.pixels << " pixels differ: " << online << ", "
      << offline;
  ::testing::Test::RecordProperty(name + "_differing", std::to_string(difference.differing));
}

// The fixture page, with its stylesheets, images, fonts and icon, stored by
// --save single and opened from its file without a network.
TEST_F(StoredOfflineRenderTest, APageStoredAsOneFileLooksOfflineAsItDidOnline) {
  const std::string online = BrowserEnvironment::Render(site.Online("/page.htm"), "page-online",
                                                        BrowserNetwork::kLoopbackOnly);
  const std::string out = Run("single", {"/page.htm"});
  EXPECT_NE(site.log().find("11 requisites embedded, 0 left out"), std::string::npos) << site.log();
  const std::size_t asked = site.requests();
  const std::string offline = BrowserEnvironment::Render(FileAddress(PageAlone(out, 0)),
                                                         "page-single", BrowserNetwork::kClosed);
  // The file as it is stored, its link back under the page, as a reader
  // opens it.
  BrowserEnvironment::Render(FileAddress(out + "/prefix0.htm"), "page-stored",
                             BrowserNetwork::kClosed);
  EXPECT_EQ(site.requests(), asked);
  ExpectAlike(online, offline, "page");
}

// Pages whose charset only their answer's header names, stored as they came
// by --save raw: the file reads offline as the page did online.
TEST_F(StoredOfflineRenderTest, PagesInLegacyCharsetsReadOfflineAsTheyDidOnline) {
  std::vector<std::string> paths;
  for (const CharsetCase& c : kCharsetCases) {
    const std::string page = CharsetPage(c);
    ASSERT_FALSE(page.empty()) << c.charset;
    const std::string path = std::string("/charset-") + c.charset + ".htm";
    site.Serve(path, HttpFile(page, std::string("text/html; charset=") + c.charset));
    paths.push_back(path);
  }
  const std::string out = Run("raw", paths);
  for (std::size_t n = 0; n < paths.size(); ++n) {
    const std::string name = std::string("charset-") + kCharsetCases[n].charset;
    SCOPED_TRACE(name);
    const std::string online = BrowserEnvironment::Render(site.Online(paths[n]), name + "-online",
                                                          BrowserNetwork::kLoopbackOnly);
    const std::string offline = BrowserEnvironment::Render(
        FileAddress(PageAlone(out, static_cast<int>(n))), name + "-raw", BrowserNetwork::kClosed);
    ExpectAlike(online, offline, name);
  }
}

}  // namespace
}  // namespace vok::testing
