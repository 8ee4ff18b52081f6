// Whole runs over the real socket against in-process servers on loopback:
// request lines as the server receives them, the message log line by line and
// the files byte by byte.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <map>
#include <string>
#include <vector>

#include "output/page_counter.h"
#include "program/program_core.h"
#include "run/run_controller.h"
#include "support/fake_clock.h"
#include "support/fake_run_view.h"
#include "support/loopback_server.h"
#include "support/recording_log.h"
#include "support/result_pages.h"
#include "support/routed_site.h"
#include "support/temp_dir.h"

namespace vok::run {
namespace {

using testing::Concat;
using testing::FakeClock;
using testing::HeaderBlock;
using testing::HttpAnswer;
using testing::IndexEntry;
using testing::LoopbackServer;
using testing::PageLink;
using testing::ReadFile;
using testing::Reply;
using testing::ResultPageBody;
using Lines = std::vector<std::string>;

constexpr const char* kNobody = "127.0.0.2";  // nothing listens there

// The programs' network settings with every name mapped to loopback.
settings::NetworkSettings LoopbackNetwork(int port, std::map<std::string, std::string> names) {
  settings::NetworkSettings network;
  network.services = testing::TestServiceSettings();
  // One port serves every mapped name, so a loopback server sees the requests for the service and
  // for its links in one list, in the order they were sent.
  network.port = port;
  network.resolve = std::move(names);
  return network;
}

// One program's worth of run machinery over the programs' core.
struct Rig {
  Rig(const std::string& service, int port,
      std::map<std::string, std::string> names = testing::LoopbackServiceNames(false))
      : core(LoopbackNetwork(port, std::move(names))) {
    // These fields are filled after the controller has been built, and the tests change some of
    // them again before RunSearch, so a change has to be made before that call to count. The
    // timeouts are text in seconds, and fractions such as "0.5" are used too.
    view.fields.search_text = "vok";
    view.fields.page_prefix = "prefix";
    view.fields.page_dir_text = dir.path();
    view.fields.database_name = service;
    view.fields.database_timeout_text = "10";
    view.fields.page_timeout_text = "10";
    // Higher than the number of links offered in any run here (five at most), so no expected log
    // is cut short by this limit.
    view.fields.max_links = 10;
  }

  std::string Out(const std::string& name) const { return dir.path() + "/" + name; }
  // The same header opens both fetched.htm and badlinks.htm. The literal "vok" has to match
  // search_text above, while the service name is read from the view.
  std::string Header() const {
    return HeaderBlock(view.fields.database_name, "vok", FakeClock::kDateTimeText);
  }
  // The three log lines of a link that was fetched whole. Here n is the number in the page's file
  // name, which counts stored pages and not links tried: a failed or skipped link uses up no
  // number. The four-space indent sets link lines apart from those of the service's own result
  // pages.
  Lines Stored(const std::string& link, int n) const {
    return {"", "    Connecting with " + link,
            "    Page written to file: " + Out("prefix" + std::to_string(n) + ".htm")};
  }
  Lines Finished() const { return {"", "Query finished", "Output is in " + Out("fetched.htm")}; }

  // Members are built in declaration order. The controller's initialiser uses the directory, log,
  // core, view, counter and clock, so all of them must stay declared above it. The directory comes
  // first and is therefore destroyed last.
  testing::TempDir dir;
  testing::RecordingLog log;
  program::ProgramCore core;
  testing::FakeRunView view;
  output::PageCounter page_counter;
  FakeClock clock{testing::PausesEndingAtOnceMs()};
  // The path style is fixed to POSIX so that file names in the log match Out(), which joins with
  // "/" on any platform.
  RunController controller{RunEnvironment{core.transport, log, view, core.table, page_counter,
                                          clock, core.events, platform::PathStyle::kPosix,
                                          platform::PathContext{dir.path(), dir.path()}}};
};

using Site = testing::RoutedSite;

// The path of a request line "GET <path> HTTP/1.0".
std::string PathOfLine(const std::string& line) { return line.substr(4, line.size() - 13); }

TEST(RunOverLoopback, EveryServiceOverTwoResultPages) {
  struct Case {
    const char* service;
    std::string first;   // the first request line
    std::string second;  // the reference the first page leads to
  };
  const Case cases[] = {
      {"Alta Vista", "GET /cgi-bin/query?pg=q&what=web&stq=0&fmt=c&q=vok HTTP/1.0",
       "/cgi-bin/query?pg=q&stq=2&q=vok"},
      {"Deja News",
       "GET /dnquery.xp?defaultOp=AND&svcclass=dncurrent&maxhits=30&query=vok HTTP/1.0",
       "/dnquery.xp?query=vok&firstHit=30"},
      {"Lycos",
       "GET /cgi-bin/pursuit?query=vok&matchmode=and&minscore=.1&maxhits=10&terse=terse HTTP/1.0",
       "/cgi-bin/pursuit?query=vok&first=11"},
      {"Webcrawler",
       "GET /cgi-bin/WebQuery?cookie=61480&mode=compact&maxHits=25&searchText=vok HTTP/1.0",
       "/cgi-bin/WebQuery?cookie=61480&mode=compact&maxHits=25&offset=0&searchText=vok"},
      {"Infoseek", "GET /Titles?qt=vok&col=WW&sv=IS&lk=fast HTTP/1.0", "/Titles?qt=vok&nh=10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service);
    // A fresh site and rig for each service, so the request list starts empty and page numbers
    // start at 0 again.
    Site site;
    ASSERT_TRUE(site.server.Listening());
    const std::string a = PageLink("a.htm"), b = PageLink("b.htm"), d = PageLink("d.htm");
    // The first page carries two links and the reference to the next page; the second carries one
    // link and no reference, which ends the run for every service but Webcrawler.
    site.Page(PathOfLine(c.first), ResultPageBody(c.service, {a, b}, c.second));
    site.Page(c.second, ResultPageBody(c.service, {d}));
    // Webcrawler always has a further page; its third one is empty.
    const std::string third =
        "/cgi-bin/WebQuery?cookie=61480&mode=compact&maxHits=25&offset=2&searchText=vok";
    site.Page(third, ResultPageBody(c.service, {}));
    site.Page("/a.htm", "<p>A</p>");
    site.Page("/b.htm", "<p>B</p>");
    site.Page("/d.htm", "<p>D</p>");
    Rig rig(c.service, site.server.port());
    rig.controller.RunSearch();

    const bool webcrawler = std::string(c.service) == "Webcrawler";
    // The host logged for Deja News is not the query_host of its table entry, so it is spelled out
    // here; for the others the table gives the expected name.
    const std::string host = std::string(c.service) == "Deja News"
                                 ? "xp2.news.test"
                                 : services::FindDatabase(rig.core.table, c.service)->query_host;
    const Lines page = {"", "Connecting with " + host, "Connected"};
    // Both links of the first result page are fetched before the second result page is asked for,
    // and numbering runs on across result pages, so d becomes page 2. Webcrawler's empty third
    // page adds its three connection lines and no link block.
    EXPECT_EQ(rig.log.lines(),
              Concat({page, rig.Stored(a, 0), rig.Stored(b, 1), page, rig.Stored(d, 2),
                      webcrawler ? page : Lines{}, rig.Finished()}));
    Lines lines = {c.first, "GET /a.htm HTTP/1.0", "GET /b.htm HTTP/1.0",
                   "GET " + c.second + " HTTP/1.0", "GET /d.htm HTTP/1.0"};
    if (webcrawler) lines.push_back("GET " + third + " HTTP/1.0");
    EXPECT_EQ(site.server.RequestLines(), lines);
    // The comparison above does not end the test when it fails, so the loop is bounded by both
    // lists to avoid indexing past the shorter one.
    for (std::size_t i = 0; i < lines.size() && i < site.server.requests().size(); ++i)
      EXPECT_EQ(site.server.requests()[i], lines[i] + "\r\n\r\n");  // no header line
    EXPECT_EQ(ReadFile(rig.Out("fetched.htm")), rig.Header() + IndexEntry(0, a) + IndexEntry(1, b) +
                                                    IndexEntry(2, d) + "<BR><BR>\r\n");
    // With no failed link, badlinks.htm still exists and holds just its header.
    EXPECT_EQ(ReadFile(rig.Out("badlinks.htm")), rig.Header());
    EXPECT_EQ(ReadFile(rig.Out("prefix2.htm")), "<p>D</p>" + testing::BottomLink(d));
  }
}

TEST(RunOverLoopback, FailingLinksKeepTheirReasons) {
  Site site;
  ASSERT_TRUE(site.server.Listening());
  const std::string refused = "http://closed.test/x.htm", mail = "http://pages.test:25/x.htm",
                    stalled = PageLink("stall.htm"), ok = PageLink("ok.htm");
  site.Page(PathOfLine("GET /cgi-bin/query?pg=q&what=web&stq=0&fmt=c&q=vok HTTP/1.0"),
            ResultPageBody("Alta Vista", {refused, mail, stalled, ok}));
  // This server accepts the request but sends no answer, so only the page timeout ends the wait.
  // That is why the timeout is cut to half a second below.
  site.routes["/stall.htm"] = Reply::Stall();
  site.Page("/ok.htm", "ok");
  Rig rig("Alta Vista", site.server.port());
  rig.view.fields.page_timeout_text = "0.5";
  rig.controller.RunSearch();

  const Lines& lines = rig.log.lines();
  // Three lines for the result page, three for each of the four links and three at the end: 3 + 12
  // + 3 = 18. It is an ASSERT because the fixed indexes below rely on it.
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[4], "    Connecting with " + refused);
  // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
  // check. The reason after the prefix is only required to be non-empty, as its wording comes from
  // the system.
  EXPECT_EQ(lines[5].rfind("    Failed to connect: ", 0), 0u);
  EXPECT_GT(lines[5].size(), std::string("    Failed to connect: ").size());
  EXPECT_EQ(
      Lines(lines.begin() + 6, lines.end()),
      Concat({{"", "    Connecting with " + mail,
               "    Failed to connect: Port 25 is kept for smtp: browsers never fetch from it", "",
               "    Connecting with " + stalled,
               std::string("    Failed to get page: ") + platform::kSocketTimedOutText},
              rig.Stored(ok, 0),
              rig.Finished()}));
  // The two kinds of failure are worded differently: links that never got a connection are "Failed
  // to connect with", and one that connected but gave no page is "Query failed". Entries keep the
  // order of the links, and ok.htm is absent.
  EXPECT_EQ(ReadFile(rig.Out("badlinks.htm")), rig.Header() + "Failed to connect with: " + refused +
                                                   "<br>\r\n" + "Failed to connect with: " + mail +
                                                   "<br>\r\n" + "Query failed: " + stalled +
                                                   "<br>\r\n");
}

// A link that names its port is fetched from that port; every other
// connection keeps the configured one.
TEST(RunOverLoopback, ALinkWithAPortIsFetchedFromThatPort) {
  Site site;
  Site other;
  ASSERT_TRUE(site.server.Listening() && other.server.Listening());
  const std::string ported = "http://pages.test:" + std::to_string(other.server.port()),
                    plain = PageLink("plain.htm");
  // The second link has a port but no path, and must be requested as "/". The third has no port
  // and must go back to the configured one.
  site.Page(PathOfLine("GET /cgi-bin/query?pg=q&what=web&stq=0&fmt=c&q=vok HTTP/1.0"),
            ResultPageBody("Alta Vista", {ported + "/x.htm", ported, plain}));
  other.Page("/x.htm", "x");
  other.Page("/", "home");
  site.Page("/plain.htm", "plain");
  Rig rig("Alta Vista", site.server.port());
  rig.controller.RunSearch();

  EXPECT_EQ(rig.log.lines(), Concat({{"", "Connecting with altavista.test", "Connected"},
                                     rig.Stored(ported + "/x.htm", 0),
                                     rig.Stored(ported, 1),
                                     rig.Stored(plain, 2),
                                     rig.Finished()}));
  EXPECT_EQ(other.server.RequestLines(), (Lines{"GET /x.htm HTTP/1.0", "GET / HTTP/1.0"}));
  EXPECT_EQ(ReadFile(rig.Out("prefix1.htm")), "home" + testing::BottomLink(ported));
  // Being the last request at the first server, the plain link shows that the port of the links
  // before it was not carried over.
  EXPECT_EQ(site.server.RequestLines().back(), "GET /plain.htm HTTP/1.0");
}

TEST(RunOverLoopback, StopAndSkipDuringAReception) {
  Site site;
  ASSERT_TRUE(site.server.Listening());
  const std::string a = PageLink("a.htm"), held = PageLink("held.htm"), b = PageLink("b.htm"),
                    last = PageLink("last.htm");
  site.Page(PathOfLine("GET /cgi-bin/query?pg=q&what=web&stq=0&fmt=c&q=vok HTTP/1.0"),
            ResultPageBody("Alta Vista", {a, held, b, last, PageLink("never.htm")}));
  site.Page("/a.htm", "a");
  site.Page("/b.htm", "b");
  // The connection stays open after these bytes, so the reception keeps waiting until Skip, Stop
  // or the timeout ends it.
  site.routes["/held.htm"] = Reply::AnswerAndHold(HttpAnswer("partial"));
  site.routes["/last.htm"] = Reply::AnswerAndHold(HttpAnswer("half"));
  Rig rig("Alta Vista", site.server.port());
  // The first held page is skipped, the second stopped, each from inside the
  // reception's wait once its first piece has arrived. A page that did not
  // come whole leaves no file, so the next page takes its number.
  int held_pages = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const int requests = static_cast<int>(site.server.requests().size());
    // Requests arrive as query, a, held, b, last, so the third is the held page and the fifth the
    // last one. Waiting for bytes in the file makes sure the button is pressed in mid-page. The
    // held_pages steps keep each button to a single press, since the timer goes on firing.
    if (requests >= 3 && held_pages == 0 && testing::FileExists(rig.Out("prefix1.htm")) &&
        !ReadFile(rig.Out("prefix1.htm")).empty()) {
      held_pages = 1;
      rig.controller.RequestSkip();
    } else if (requests >= 5 && held_pages == 1 && !ReadFile(rig.Out("prefix2.htm")).empty()) {
      held_pages = 2;
      rig.controller.RequestStop();
    }
  });
  // The timer can fire only if RunSearch handles events while it waits; it runs on the same thread
  // as the search.
  poll.start(20);
  QElapsedTimer elapsed;
  elapsed.start();
  rig.controller.RunSearch();
  EXPECT_LT(elapsed.elapsed(), 8000);  // well before the ten-second timeouts

  EXPECT_EQ(rig.log.lines(), Concat({{"", "Connecting with altavista.test", "Connected"},
                                     rig.Stored(a, 0),
                                     {"", "    Connecting with " + held, "    Skip button pressed"},
                                     rig.Stored(b, 1),
                                     {"", "    Connecting with " + last, "    Stop button pressed"},
                                     rig.Finished()}));
  // The skipped page was being written to prefix1.htm; finding exactly b's content there shows
  // that nothing of the partial page was left behind.
  EXPECT_EQ(ReadFile(rig.Out("prefix1.htm")), "b" + testing::BottomLink(b));
  EXPECT_FALSE(testing::FileExists(rig.Out("prefix2.htm")));
  // Pages ended by Skip or Stop are not recorded as bad links, and the index below leaves them out
  // as well.
  EXPECT_EQ(ReadFile(rig.Out("badlinks.htm")), rig.Header());
  EXPECT_EQ(ReadFile(rig.Out("fetched.htm")),
            rig.Header() + IndexEntry(0, a) + IndexEntry(1, b) + "<BR><BR>\r\n");
  // Four links were begun and two stored, so this count equals neither figure.
  EXPECT_EQ(rig.view.LinksFollowed(), "3");
}

TEST(RunOverLoopback, StopDuringAConnectFailsAtOnce) {
  // A listener with a full backlog leaves the connect pending, neither accepted nor refused, so
  // there is time for Stop to arrive.
  testing::FullBacklogListener silent;
  ASSERT_NE(silent.port(), 0);
  Rig rig("Alta Vista", silent.port());
  rig.view.fields.database_timeout_text = "30";
  QTimer::singleShot(200, [&] { rig.controller.RequestStop(); });
  QElapsedTimer elapsed;
  elapsed.start();
  rig.controller.RunSearch();
  // Far below the 30-second timeout, so a pass means that Stop ended the connect and not the
  // timer.
  EXPECT_LT(elapsed.elapsed(), 10000);
  // Stop leads straight to the closing lines, with no further attempt, and "Nothing found" takes
  // the place of the output file's name.
  EXPECT_EQ(rig.log.lines(), (Lines{"", "Connecting with altavista.test", "Stop button pressed", "",
                                    "Query finished", "Nothing found"}));
}

TEST(RunOverLoopback, UnreachableServiceAndDejaNewsWithoutHosts) {
  const int port = LoopbackServer::ClosedPort();
  auto names = testing::LoopbackServiceNames(false);
  // The binding is a reference, so this rewrites the map itself. Each Rig then receives its own
  // copy, which lets both runs below use it.
  for (auto& [name, address] : names) address = kNobody;
  Rig alta("Alta Vista", port, names);
  alta.controller.RunSearch();
  // Four attempts of three lines each, then five closing lines: 4 * 3 + 5 = 17.
  ASSERT_EQ(alta.log.lines().size(), 17u);
  for (int attempt = 0; attempt < 4; ++attempt) {
    // Each attempt is a blank line, the connecting line and the failure, so attempt 3 has its text
    // at indexes 10 and 11.
    EXPECT_EQ(alta.log.lines()[attempt * 3 + 1], "Connecting with altavista.test");
    EXPECT_EQ(alta.log.lines()[attempt * 3 + 2].rfind("Failed to connect: ", 0), 0u);
  }
  EXPECT_EQ(Lines(alta.log.lines().end() - 5, alta.log.lines().end()),
            (Lines{"", "", "Query finished", "Too many errors", "Nothing found"}));

  Rig deja("Deja News", port, names);
  deja.controller.RunSearch();
  // Without a reachable host this run logs one line only: no connecting lines, no retries and no
  // "Query finished".
  EXPECT_EQ(deja.log.lines(), Lines{"Could not connect with Deja News"});
  EXPECT_TRUE(deja.view.running().empty());
  // The header is already in fetched.htm, so the output file is begun even when the run gives up
  // this early.
  EXPECT_EQ(ReadFile(deja.Out("fetched.htm")), deja.Header());
}

}  // namespace
}  // namespace vok::run
