// Offline copies as a reader sees them: headless Chromium renders a page
// served on loopback, and the copy made of it rendered from its file with
// the network closed, and the two pictures are compared pixel by pixel.
// One browser serves every test; where there is none, every test is
// skipped with one message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/answer_head.h"
#include "net/web_request.h"
#include "offline/charset_meta.h"
#include "offline/link_rewriter.h"
#include "offline/single_page.h"
#include "offline_rig.h"
#include "platform/qt/fd_socket.h"
#include "run/page_fetch.h"
#include "run/transport.h"
#include "support/browser_environment.h"
#include "support/charset_pages.h"
#include "support/headless_browser.h"
#include "support/loopback_server.h"
#include "support/recording_log.h"
#include "support/site_folder.h"
#include "support/temp_dir.h"

namespace vok::offline {
namespace {

using testing::BrowserNetwork;
using testing::LoopbackServer;

constexpr int kServerMs = 240000;
constexpr int kFetchTimeoutMs = 10000;
// The most pixels a copy may differ by from the page it was made of.
constexpr double kMostDiffering = 0.01;
const std::string kFixtures = VOK_SOURCE_DIR "/tests/offline/fixtures";
// The pictures of the last run stay here, for a developer to look at.
const std::string kRenders = VOK_BINARY_DIR "/tests/offline/renders";

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new testing::BrowserEnvironment(kRenders));

using testing::FileAddress;

std::string Render(const std::string& address, const std::string& name, BrowserNetwork network) {
  return testing::BrowserEnvironment::Render(address, name, network);
}

// One requisite fetched as the run fetches a page: a modern request over
// the program's own socket and transport, its answer read whole.
FetchedRequisite Fetch(const std::string& address) {
  platform::SocketOptions options;
  options.resolver = [](const std::string&, std::vector<std::string>*, std::string* text) {
    *text = "Host not found";  // only loopback's literal address is reached
    return false;
  };
  platform::FdSocket socket(options);
  run::Transport transport(socket);
  testing::RecordingLog log;
  run::PageFetch fetch(transport, log);
  FetchedRequisite fetched;
  net::RequestTarget target;
  platform::ErrorRecord error;
  if (!net::TargetOfAddress(address, &target, &error)) {
    fetched.reason = error.text;
    return fetched;
  }
  run::PageFetch::Rules rules;
  rules.modern = true;
  rules.timeout_ms = kFetchTimeoutMs;
  platform::AnswerBuffer answer;
  if (fetch.Fetch(target, address, rules, &answer) != run::PageFetch::Outcome::kDone) {
    fetched.reason = transport.LastError().text;
    return fetched;
  }
  const auto head = net::ReadAnswerHead(answer.view());
  if (!head || head->status != 200) {
    fetched.reason = head ? head->status_line : "No answer";
    return fetched;
  }
  fetched.ok = true;
  fetched.bytes = std::string(answer.view().substr(head->size));
  fetched.content_type = head->content_type;
  return fetched;
}

// The fixture page: how it looks online, as one file made by SinglePage
// and as a copy whose links alone are rewritten, both read from their
// files without a network.
TEST(OfflineRender, TheSingleFileCopyLooksAsThePageDoesOnline) {
  LoopbackServer server(testing::ServeFolder(kFixtures), kServerMs);
  ASSERT_TRUE(server.Listening());
  const std::string address = "http://127.0.0.1:" + std::to_string(server.port()) + "/page.htm";
  const std::string online = Render(address, "page-online", BrowserNetwork::kLoopbackOnly);

  const FetchedRequisite page = Fetch(address);
  ASSERT_TRUE(page.ok) << page.reason;
  const LinkContext context = ContextFor(address);
  SinglePage copy(page.bytes, context, {});
  std::vector<std::string> fetched;
  while (const auto requisite = copy.Next()) {
    fetched.push_back(requisite->address);
    copy.Deliver(Fetch(requisite->address));
  }
  const std::string single = copy.Finish();
  EXPECT_EQ(copy.Summary(), "11 requisites embedded, 0 left out");
  std::string links;
  ASSERT_TRUE(RewriteLinks(page.bytes, context, &links));

  testing::TempDir dir;
  testing::WriteFile(dir.File("single.htm"), single);
  testing::WriteFile(dir.File("links.htm"), links);
  const std::size_t asked = server.requests().size();
  const std::string offline =
      Render(FileAddress(dir.File("single.htm")), "page-single", BrowserNetwork::kClosed);
  const std::string without =
      Render(FileAddress(dir.File("links.htm")), "page-links", BrowserNetwork::kClosed);
  // Neither reached the site, which was there to answer.
  EXPECT_EQ(server.requests().size(), asked);

  const testing::PictureDifference same = testing::ComparePictures(online, offline);
  ASSERT_TRUE(same.read) << same.error;
  EXPECT_LT(same.fraction(), kMostDiffering)
      << same.differing << " of " << same.pixels << " pixels differ: " << online << ", " << offline;
  // Without its requisites the copy shows none of the colours: the
  // comparison sees that.
  const testing::PictureDifference bare = testing::ComparePictures(online, without);
  ASSERT_TRUE(bare.read) << bare.error;
  EXPECT_GT(bare.fraction(), 5 * kMostDiffering)
      << bare.differing << " of " << bare.pixels << " pixels differ: " << online << ", " << without;
  RecordProperty("single_differing", std::to_string(same.differing));
  RecordProperty("links_differing", std::to_string(bare.differing));
  RecordProperty("pixels", std::to_string(same.pixels));
}

// A render with the network closed reaches nothing, not even a server on
// loopback that is there to answer.
TEST(OfflineRender, AClosedNetworkReachesNoServer) {
  LoopbackServer server(testing::ServeFolder(kFixtures), kServerMs);
  ASSERT_TRUE(server.Listening());
  const std::string address = "http://127.0.0.1:" + std::to_string(server.port()) + "/page.htm";
  std::string error;
  testing::BrowserEnvironment::browser()->Screenshot(address, kRenders + "/closed.png",
                                                     BrowserNetwork::kClosed, &error);
  EXPECT_EQ(server.connections(), 0);
}

using testing::CharsetCase;

std::string Encoded(const CharsetCase& c) {
  const std::string page = testing::CharsetPage(c);
  EXPECT_FALSE(page.empty()) << c.charset << " cannot hold " << c.text;
  return page;
}

// How the page looks online, and how its stored file looks offline with
// the meta WithCharsetMeta adds and without it.
struct CharsetRenders {
  testing::PictureDifference with_meta;
  testing::PictureDifference without_meta;
};

CharsetRenders RenderCharset(const CharsetCase& c, const std::string& name) {
  const std::string page = Encoded(c);
  const std::string content_type = std::string("text/html; charset=") + c.charset;
  LoopbackServer server(testing::Reply::Answer(testing::HttpFile(page, content_type)), kServerMs);
  EXPECT_TRUE(server.Listening());
  const std::string online =
      Render("http://127.0.0.1:" + std::to_string(server.port()) + "/page.htm", name + "-online",
             BrowserNetwork::kLoopbackOnly);
  testing::TempDir dir;
  testing::WriteFile(dir.File("meta.htm"),
                     WithCharsetMeta(page, CharsetOfContentType(content_type)));
  testing::WriteFile(dir.File("bare.htm"), page);
  CharsetRenders renders;
  renders.with_meta = testing::ComparePictures(
      online, Render(FileAddress(dir.File("meta.htm")), name + "-meta", BrowserNetwork::kClosed));
  renders.without_meta = testing::ComparePictures(
      online, Render(FileAddress(dir.File("bare.htm")), name + "-bare", BrowserNetwork::kClosed));
  EXPECT_TRUE(renders.with_meta.read) << renders.with_meta.error;
  EXPECT_TRUE(renders.without_meta.read) << renders.without_meta.error;
  return renders;
}

TEST(OfflineRender, ACopyWithItsCharsetMetaReadsAsThePageDidOnline) {
  for (const CharsetCase& c : testing::kCharsetCases) {
    const CharsetRenders renders = RenderCharset(c, std::string("charset-") + c.charset);
    EXPECT_LT(renders.with_meta.fraction(), kMostDiffering)
        << c.charset << ": " << renders.with_meta.differing << " of " << renders.with_meta.pixels
        << " pixels differ";
    RecordProperty(std::string(c.charset) + "_with_meta",
                   std::to_string(renders.with_meta.differing));
    // The browser guesses the charset of a page that names none from its
    // bytes, and a sentence is enough for it to guess these right; the
    // meta is what a short page needs (below).
    RecordProperty(std::string(c.charset) + "_without_meta",
                   std::to_string(renders.without_meta.differing));
  }
}

// A page with a word or two beyond ASCII gives the browser too little to
// guess from: without the meta its stored file is read in another charset.
TEST(OfflineRender, AShortPageWithoutItsCharsetMetaReadsWrong) {
  const CharsetRenders renders = RenderCharset({"ISO-8859-2", "Łódź"}, "charset-short");
  EXPECT_LT(renders.with_meta.fraction(), kMostDiffering)
      << renders.with_meta.differing << " of " << renders.with_meta.pixels << " pixels differ";
  EXPECT_GT(renders.without_meta.differing, 0);
  RecordProperty("with_meta", std::to_string(renders.with_meta.differing));
  RecordProperty("without_meta", std::to_string(renders.without_meta.differing));
}

}  // namespace
}  // namespace vok::offline
