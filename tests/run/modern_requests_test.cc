// Modern requests of a run over a scripted socket: https:// links, the
// redirects of a link and the page's link back, a service of modern
// requests over TLS. The redirect rules and the forms of the request to a
// proxy are the page fetcher's (page_fetch_test).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/browser_headers.h"
#include "output/page_counter.h"
#include "run/run_controller.h"
#include "run/transport.h"
#include "services/database_table.h"
#include "services/link_extraction.h"
#include "support/encoded_bodies.h"
#include "support/fake_clock.h"
#include "support/fake_run_view.h"
#include "support/loopback_server.h"
#include "support/recording_event_pump.h"
#include "support/recording_log.h"
#include "support/result_pages.h"
#include "support/scripted_socket.h"
#include "support/temp_dir.h"

namespace vok::run {
namespace {

using testing::BottomLink;
using testing::HttpAnswer;
using testing::IndexEntry;
using testing::ReadFile;
using testing::ResultPageBody;
using testing::ScriptedSocket;
using Lines = std::vector<std::string>;

constexpr const char* kAltaVista = "altavista.test";
constexpr const char* kSecure = "secure.test";
const std::string kUserAgent =
    std::string("User-Agent: Vok/") + VOK_VERSION + "\r\n" + std::string(net::kBrowserHeaderLines);

// What sets a modern request apart is its Host and User-Agent lines; the version stays HTTP/1.0.
// The tests compare whole requests, so the order of the lines counts too.
std::string Modern(const std::string& path, const std::string& host) {
  return "GET " + path + " HTTP/1.0\r\nHost: " + host + "\r\n" + kUserAgent + "\r\n\r\n";
}

// The body "moved" must not reach a page file: a redirect's answer is dropped and only the page at
// its end is stored.
std::string Redirect(const std::string& status, const std::string& location) {
  return "HTTP/1.0 " + status + "\r\nLocation: " + location + "\r\n\r\nmoved";
}

// A service of modern requests over TLS, as a services file of the user's
// own would give it: its links are the quoted http(s) ones not of its own
// host, its next page follows "NEXT:" up to the line end.
services::DatabaseEntry ModernService() {
  services::DatabaseEntry entry;
  entry.name = "Modern";
  entry.query_host = "search.test";
  entry.query_tls = true;
  entry.modern_requests = true;
  // {term} is replaced by the search text, so a search for "vok" asks for "/search?q=vok".
  entry.first_query_path = "/search?q={term}";
  entry.extract_links = [](std::string_view page, services::LinkList* links) {
    return services::GetAltaVistaLinks(page, "search.test", links);
  };
  entry.find_next = [](std::string_view page, int, std::string_view) {
    const std::size_t at = page.find("NEXT:");
    // An empty string means that there is no next page.
    if (at == std::string_view::npos) return std::string();
    // For "NEXT:page2?q=vok" the line end lies 16 after at, and 16 - 5 leaves the 11 characters of
    // the address. Without a line end find returns npos; the count is then huge and substr cuts it
    // at the end of the page.
    return std::string(page.substr(at + 5, page.find('\n', at) - at - 5));
  };
  return entry;
}

class ModernRequestsTest : public ::testing::Test {
 protected:
  ModernRequestsTest() {
    view.fields = testing::FakeRunView::SearchFields();
    // The row is added to the table after the controller was built, which works because the
    // controller reads the fixture's own table when a run starts.
    table.push_back(ModernService());
  }
  std::string Out(const std::string& name) const { return dir.path() + "/out/" + name; }
  void ScriptResults(const Lines& links) {
    socket.Script(kAltaVista,
                  ScriptedSocket::Answer(HttpAnswer(ResultPageBody("Alta Vista", links))));
  }
  // The log of a link's steps, from its "Connecting with" on.
  Lines LinkLog(const std::string& link) const {
    const Lines& all = log.lines();
    const auto at = std::find(all.begin(), all.end(), "    Connecting with " + link);
    if (at == all.end()) return {};
    Lines steps(at, all.end());
    // An empty line separates the entries of the log, so the steps end at the first one. If none
    // follows, find returns end() and the size stays as it is.
    steps.resize(std::find(steps.begin(), steps.end(), "") - steps.begin());
    return steps;
  }

  testing::TempDir dir;
  ScriptedSocket socket;
  testing::RecordingLog log;
  Transport transport{socket};
  testing::FakeRunView view;
  services::DatabaseTable table = services::MakeDatabaseTable(testing::TestServiceSettings());
  output::PageCounter page_counter;
  testing::FakeClock clock{{10000, 11000, 12000}};
  testing::RecordingEventPump events;
  // Declared last, since it is built from the members above and must be destroyed before them.
  RunController controller{RunEnvironment{transport, log, view, table, page_counter, clock, events,
                                          platform::PathStyle::kPosix,
                                          platform::PathContext{dir.path(), dir.path()}}};
};

TEST_F(ModernRequestsTest, AnHttpsLinkIsFetchedOverTlsWithAModernRequest) {
  ScriptResults({"https://secure.test/a.htm#top", "http://pages.test/b.htm"});
  socket.Script(kSecure, ScriptedSocket::Answer(HttpAnswer("secret")));
  socket.Script(testing::kPagesHost, ScriptedSocket::Answer(HttpAnswer("plain")));
  controller.RunSearch();

  const auto& calls = socket.calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "connect-tls secure.test 20000"), calls.end());
  EXPECT_EQ(socket.sent(),
            (Lines{"GET /cgi-bin/query?pg=q&what=web&stq=0&fmt=c&q=vok HTTP/1.0\r\n\r\n",
                   Modern("/a.htm", "secure.test"), "GET /b.htm HTTP/1.0\r\n\r\n"}));
  EXPECT_EQ(ReadFile(Out("prefix0.htm")), "secret" + BottomLink("https://secure.test/a.htm#top"));
}

TEST_F(ModernRequestsTest, RedirectsAreFollowedAndThePageNamesWhereItWasFoundInTheEnd) {
  const std::string link = "https://secure.test/a.htm";
  ScriptResults({link});
  socket.Script(kSecure, ScriptedSocket::Answer(Redirect("301 Moved Permanently", "/b.htm")));
  socket.Script(kSecure, ScriptedSocket::Answer(Redirect("302 Found", "http://pages.test/c")));
  socket.Script(testing::kPagesHost, ScriptedSocket::Answer(HttpAnswer("arrived")));
  controller.RunSearch();

  EXPECT_EQ(LinkLog(link),
            (Lines{"    Connecting with " + link, "    Redirected to https://secure.test/b.htm",
                   "    Redirected to http://pages.test/c",
                   "    Page written to file: " + Out("prefix0.htm")}));
  EXPECT_EQ(socket.sent().back(), Modern("/c", "pages.test"));
  EXPECT_EQ(ReadFile(Out("prefix0.htm")), "arrived" + BottomLink("http://pages.test/c"));
  const std::string index = ReadFile(Out("fetched.htm"));
  EXPECT_NE(index.find(IndexEntry(0, link)), std::string::npos) << index;
}

// A service of modern requests: its result page over TLS with its
// redirect, and its next page resolved against where the last one was.
TEST_F(ModernRequestsTest, AModernServiceIsAskedOverTlsAndItsNextPageResolvedAsABrowserWould) {
  view.fields.database_name = "Modern";
  // The redirect changes the base for what follows. "page2?q=vok" is resolved against
  // /results/?q=vok and becomes /results/page2?q=vok; against the first address it would have been
  // /page2?q=vok.
  socket.Script("search.test", ScriptedSocket::Answer(Redirect("302 Found", "/results/?q=vok")));
  socket.Script("search.test",
                ScriptedSocket::Answer(HttpAnswer("<a href=\"http://pages.test/one\">1</a>\n"
                                                  "NEXT:page2?q=vok\n")));
  socket.Script(testing::kPagesHost, ScriptedSocket::Answer(HttpAnswer("one")));
  socket.Script("search.test",
                ScriptedSocket::Answer(HttpAnswer("<a href=\"http://pages.test/two\">2</a>\n")));
  socket.Script(testing::kPagesHost, ScriptedSocket::Answer(HttpAnswer("two")));
  controller.RunSearch();

  EXPECT_EQ(socket.sent(),
            (Lines{Modern("/search?q=vok", "search.test"), Modern("/results/?q=vok", "search.test"),
                   Modern("/one", "pages.test"), Modern("/results/page2?q=vok", "search.test"),
                   Modern("/two", "pages.test")}));
  EXPECT_EQ(socket.hosts(),
            (Lines{"search.test", "search.test", "pages.test", "search.test", "pages.test"}));
  const auto& calls = socket.calls();
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& call) { return call.starts_with("connect-tls"); }),
            3);
  const Lines& lines = log.lines();
  // Steps of the service are logged without the indent of four blanks that marks the steps of a
  // link.
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "Redirected to https://search.test/results/?q=vok"),
      lines.end());
  EXPECT_EQ(socket.unused(), 0u);
}

std::string Coded(const std::string& coding, const std::string& body) {
  const std::string wire = testing::Encoded(coding, body);
  return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Encoding: " + coding +
         "\r\nContent-Length: " + std::to_string(wire.size()) + "\r\n\r\n" + wire;
}

// A modern request asks for the codings a browser takes, and what the
// server codes is undone: the result page before its links are read, each
// page before it is stored. A stream that is broken fails its page with the
// reason; a classic request asks for none and stores what comes.
TEST_F(ModernRequestsTest, CompressedAnswersAreDecodedBeforeTheyAreReadOrStored) {
  view.fields.database_name = "Modern";
  const std::string one = "http://pages.test/one", two = "http://pages.test/two",
                    three = "http://pages.test/three";
  const std::string results = "<a href=\"" + one + "\">1</a> <a href=\"" + two +
                              "\">2</a> <a href=\"" + three + "\">3</a>\n";
  socket.Script("search.test", ScriptedSocket::Answer(Coded("gzip", results)));
  socket.Script(testing::kPagesHost, ScriptedSocket::Answer(Coded("br", "<p>one</p>")));
  std::string broken = Coded("gzip", "<p>two</p>");
  broken[broken.size() - 12] ^= 0x55;  // inside the deflate data or its checksum
  socket.Script(testing::kPagesHost, ScriptedSocket::Answer(broken));
  socket.Script(testing::kPagesHost, ScriptedSocket::Answer(Coded("gzip, br", "<p>three</p>")));
  controller.RunSearch();

  for (const std::string& sent : socket.sent())
    EXPECT_NE(sent.find("\r\nAccept-Encoding: gzip, deflate, br\r\n"), std::string::npos) << sent;
  EXPECT_EQ(ReadFile(Out("prefix0.htm")), "<p>one</p>" + BottomLink(one));
  ASSERT_EQ(LinkLog(two).size(), 2u);
  EXPECT_TRUE(LinkLog(two)[1].starts_with("    Failed to get page: Broken gzip stream"))
      << LinkLog(two)[1];
  EXPECT_EQ(ReadFile(Out("prefix1.htm")), "<p>three</p>" + BottomLink(three));
  EXPECT_FALSE(testing::FileExists(Out("prefix2.htm")));
}

}  // namespace
}  // namespace vok::run
