// Runs that fetch their links at once, each against a run of one link at a
// time on the same answers: the log line by line and the folder byte by
// byte must be the same, whatever order the pages come in.
#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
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

using testing::HttpAnswer;
using testing::LoopbackServer;
using testing::PageLink;
using testing::ReadFile;
using testing::Reply;
using testing::ResultPageBody;
using Lines = std::vector<std::string>;

settings::NetworkSettings Network(int port, int connections, const PageSaving& saving) {
  settings::NetworkSettings network;
  network.services = testing::TestServiceSettings();
  network.port = port;
  network.resolve = testing::LoopbackServiceNames(true);
  network.connections = connections;
  network.connections_per_host = connections;
  network.saving = saving;
  return network;
}

// One run with the given number of connections, into a folder of its own.
struct Rig {
  Rig(const std::string& service, int port, int connections, const std::string& folder,
      const PageSaving& saving = {})
      : core(Network(port, connections, saving)) {
    dir = parent.path() + "/" + folder;
    std::filesystem::create_directory(dir);
    view.fields.search_text = "vok";
    view.fields.page_prefix = "prefix";
    view.fields.page_dir_text = dir;
    view.fields.database_name = service;
    view.fields.database_timeout_text = "10";
    view.fields.page_timeout_text = "10";
    view.fields.max_links = 10;
    RunEnvironment environment{core.transport,
                               log,
                               view,
                               core.table,
                               page_counter,
                               clock,
                               core.events,
                               platform::PathStyle::kPosix,
                               platform::PathContext{dir, dir},
                               core.saving,
                               core.parallel};
    controller = std::make_unique<RunController>(std::move(environment));
  }

  // The log with the folder's name as "OUT".
  Lines LogLines() const {
    Lines lines = log.lines();
    for (std::string& line : lines) {
      for (std::size_t at = line.find(dir); at != std::string::npos; at = line.find(dir))
        line.replace(at, dir.size(), "OUT");
    }
    return lines;
  }

  // Every file of the folder and its bytes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      files[entry.path().filename().string()] = ReadFile(entry.path().string());
    return files;
  }

  testing::TempDir parent;
  std::string dir;
  testing::RecordingLog log;
  program::ProgramCore core;
  testing::FakeRunView view;
  output::PageCounter page_counter;
  testing::FakeClock clock{testing::PausesEndingAtOnceMs()};
  std::unique_ptr<RunController> controller;
};

using Site = testing::RoutedSite;

// Runs service against site with one connection and with eight, and
// expects the same log and the same files; returns the eight's rig.
std::unique_ptr<Rig> ExpectSameRuns(Site& site, const std::string& service,
                                    const std::function<void(Rig&)>& set_up = nullptr,
                                    const PageSaving& saving = {}) {
  auto one = std::make_unique<Rig>(service, site.server.port(), 1, "out", saving);
  if (set_up) set_up(*one);
  one->controller->RunSearch();
  auto eight = std::make_unique<Rig>(service, site.server.port(), 8, "out", saving);
  if (set_up) set_up(*eight);
  eight->controller->RunSearch();
  EXPECT_EQ(eight->LogLines(), one->LogLines());
  EXPECT_EQ(eight->Files(), one->Files());
  EXPECT_EQ(eight->controller->outcome(), one->controller->outcome());
  return eight;
}

// Later links answer sooner; some fail, one redirects (a built-in service
// stores the redirect as the page it is), one is skipped by
// the From and To boxes, and the link limit ends the run on the second
// result page.
TEST(ParallelRun, PagesInAnyOrderAreWrittenAsOneLinkAtATimeWritesThem) {
  Site site;
  ASSERT_TRUE(site.server.Listening());
  std::vector<std::string> first, second;
  for (int i = 0; i < 7; ++i) {
    const std::string name = "p" + std::to_string(i) + ".htm";
    first.push_back(PageLink(name));
    // The first pages take longest.
    site.routes["/" + name] =
        Reply::Drip(HttpAnswer("<p>page " + std::to_string(i) + "</p>"), 8, (7 - i) * 15);
  }
  first.push_back("http://closed.test/x.htm");
  first.push_back(PageLink("missing.htm"));
  site.routes["/moved.htm"] = Reply::Answer("HTTP/1.0 302 Found\r\nLocation: /p1.htm\r\n\r\n");
  second = {PageLink("moved.htm"), PageLink("cut.htm"), PageLink("s1.htm"), PageLink("s2.htm"),
            PageLink("never.htm")};
  site.routes["/cut.htm"] = Reply::Answer("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nshort");
  site.Page("/s1.htm", "s1");
  site.Page("/s2.htm", "s2");
  const std::string next = "/cgi-bin/query?pg=q&stq=2&q=vok";
  site.Page("/cgi-bin/query?pg=q&what=web&stq=0&fmt=c&q=vok",
            ResultPageBody("Alta Vista", first, next));
  site.Page(next, ResultPageBody("Alta Vista", second));
  const auto eight = ExpectSameRuns(site, "Alta Vista", [](Rig& rig) {
    rig.view.fields.skip_from_text = "3";
    rig.view.fields.skip_to_text = "3";
    rig.view.fields.max_links = 13;
  });
  EXPECT_EQ(eight->log.lines().back(), "Output is in " + eight->dir + "/fetched.htm");
  EXPECT_EQ(eight->view.LinksFollowed(), "13");
}

// Each service, over two result pages; Deja News keeps to one connection,
// asking for its links as it always has.
TEST(ParallelRun, EveryServiceWritesTheSameRun) {
  for (const char* service : {"Alta Vista", "Deja News", "Lycos", "Webcrawler", "Infoseek"}) {
    SCOPED_TRACE(service);
    Site site;
    ASSERT_TRUE(site.server.Listening());
    const std::string a = PageLink("a.htm"), b = PageLink("b.htm"), d = PageLink("d.htm");
    // Every request of the service gets the same result page with links
    // to a and b, except the second, which lists d alone.
    int asked = 0;
    site.server.SetHandler([&](const std::string& request) {
      const std::string path = LoopbackServer::PathOf(request);
      if (path == "/a.htm" || path == "/b.htm" || path == "/d.htm")
        return Reply::Answer(HttpAnswer("<p>" + path + "</p>"));
      ++asked;
      return Reply::Answer(
          HttpAnswer(ResultPageBody(service, asked % 2 == 1 ? Lines{a, b} : Lines{d})));
    });
    const auto eight = ExpectSameRuns(site, service, [&asked](Rig& rig) {
      asked = 0;
      rig.view.fields.max_links = 4;
    });
    if (std::string(service) == "Deja News") {
      for (const std::string& line : site.server.RequestLines())
        EXPECT_NE(line.find("HTTP/1.0"), std::string::npos) << line;
    }
  }
}

// Pages made one file fetch their requisites at their turn; links to pages
// of the run point at their files once the run ends.
TEST(ParallelRun, PagesMadeOneFileAreTheSame) {
  for (const SaveMode mode : {SaveMode::kLinks, SaveMode::kSingle}) {
    Site site;
    ASSERT_TRUE(site.server.Listening());
    const std::string a = PageLink("a.htm"), b = PageLink("b.htm");
    site.Page("/a.htm",
              "<html><head><link rel=stylesheet href=s.css></head>"
              "<body><img src=i.png><a href=b.htm>b</a></body></html>");
    site.Page("/b.htm", "<html><body><a href=a.htm>a</a><img src=/i.png></body></html>");
    site.routes["/s.css"] = Reply::Drip(
        "HTTP/1.0 200 OK\r\nContent-Type: text/css\r\n\r\nbody{background:url(i.png)}", 10, 20);
    site.routes["/i.png"] =
        Reply::Answer("HTTP/1.0 200 OK\r\nContent-Type: image/png\r\n\r\n\x89PNG\r\n");
    site.Page("/cgi-bin/query?pg=q&what=web&stq=0&fmt=c&q=vok",
              ResultPageBody("Alta Vista", {a, b}));
    const auto eight = ExpectSameRuns(site, "Alta Vista", nullptr, PageSaving{mode});
    const std::string page = eight->Files()["prefix0.htm"];
    EXPECT_NE(page.find("href=\"prefix1.htm\""), std::string::npos) << page;
    if (mode == SaveMode::kSingle) {
      EXPECT_NE(page.find("data:image/png"), std::string::npos) << page;
    }
  }
}

// A page's requisites go through the links' pool several at a time, the
// later ones answering sooner, one missing and one past the requisite
// bound: the page, its line in the log and its lines in badlinks.htm are
// those of a run that fetches them one after another.
TEST(ParallelRun, RequisitesFetchedAtOnceMakeTheSamePage) {
  Site site;
  ASSERT_TRUE(site.server.Listening());
  std::string images;
  for (int i = 1; i <= 6; ++i) {
    const std::string name = std::to_string(i) + ".png";
    images += "<img src=" + name + ">";
    site.routes["/" + name] =
        Reply::Drip("HTTP/1.0 200 OK\r\nContent-Type: image/png\r\n\r\nimage " + std::to_string(i),
                    16, (7 - i) * 5);
  }
  site.Page("/a.htm", "<html><head><link rel=stylesheet href=s.css></head><body>" + images +
                          "<img src=missing.png><img src=big.png></body></html>");
  site.Page("/b.htm", "<html><body><img src=2.png><img src=big.png></body></html>");
  site.routes["/s.css"] = Reply::Drip(
      "HTTP/1.0 200 OK\r\nContent-Type: text/css\r\n\r\n"
      "@font-face{src:url(f.ttf)} body{background:url(1.png)}",
      8, 15);
  site.routes["/f.ttf"] = Reply::Answer("HTTP/1.0 200 OK\r\nContent-Type: font/ttf\r\n\r\nfont");
  site.routes["/big.png"] = Reply::Answer(HttpAnswer(std::string(3000, 'B')));
  site.Page("/cgi-bin/query?pg=q&what=web&stq=0&fmt=c&q=vok",
            ResultPageBody("Alta Vista", {PageLink("a.htm"), PageLink("b.htm")}));
  // The most requisites the server was answering at once, in each run.
  std::vector<int> most_at_once;
  site.server.SetHandler([&](const std::string& request) {
    const std::string path = LoopbackServer::PathOf(request);
    const bool requisite =
        path.ends_with(".png") || path.ends_with(".css") || path.ends_with(".ttf");
    if (requisite && !most_at_once.empty()) {
      const int open =
          static_cast<int>(site.server.requests().size()) - site.server.closed_connections();
      most_at_once.back() = std::max(most_at_once.back(), open);
    }
    const auto found = site.routes.find(path);
    return found != site.routes.end() ? found->second
                                      : Reply::Answer(HttpAnswer("gone", "404 Not Found"));
  });
  PageSaving saving{SaveMode::kSingle};
  saving.max_requisite_bytes = 1000;
  const auto eight = ExpectSameRuns(
      site, "Alta Vista", [&](Rig&) { most_at_once.push_back(0); }, saving);
  ASSERT_EQ(most_at_once.size(), 2u);
  EXPECT_EQ(most_at_once[0], 1) << "one connection fetched requisites at once";
  EXPECT_GT(most_at_once[1], 2) << "the requisites were fetched one at a time";
  const Lines lines = eight->LogLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "    8 requisites embedded, 2 left out"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "    1 requisite embedded, 1 left out"),
            lines.end());
  const std::string bad = eight->Files()["badlinks.htm"];
  EXPECT_NE(bad.find("missing.png"), std::string::npos) << bad;
  EXPECT_NE(bad.find("Larger than 1000 bytes"), std::string::npos) << bad;
}

// A Stop or a Skip while a page's requisites are in flight ends their
// fetching at once: the page is stored with what came, the run ends or
// goes on to the next link, as with one connection.
TEST(ParallelRun, StopOrSkipAmongRequisitesEndsThemAtOnce) {
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "Stop" : "Skip");
    Site site;
    ASSERT_TRUE(site.server.Listening());
    site.Page("/a.htm", "<html><body><img src=1.png><img src=2.png><img src=3.png></body></html>");
    site.Page("/b.htm", "<html><body>b</body></html>");
    for (const char* name : {"/1.png", "/2.png", "/3.png"})
      site.routes[name] = Reply::AnswerAndHold(HttpAnswer("held"));
    site.Page("/cgi-bin/query?pg=q&what=web&stq=0&fmt=c&q=vok",
              ResultPageBody("Alta Vista", {PageLink("a.htm"), PageLink("b.htm")}));
    std::vector<std::unique_ptr<QTimer>> polls;
    const auto press_once_asked = [&](Rig& rig) {
      // One connection asks for one requisite at a time, eight for all three.
      const std::size_t asked = rig.core.parallel.connections > 1 ? 3 : 1;
      auto poll = std::make_unique<QTimer>();
      QObject::connect(poll.get(), &QTimer::timeout, [&site, &rig, asked, stop, p = poll.get()] {
        std::size_t requisites = 0;
        for (const std::string& line : site.server.RequestLines())
          requisites += line.find(".png") != std::string::npos ? 1 : 0;
        if (requisites < asked) return;
        p->stop();
        if (stop)
          rig.controller->RequestStop();
        else
          rig.controller->RequestSkip();
      });
      poll->start(10);
      polls.push_back(std::move(poll));
    };
    const auto eight =
        ExpectSameRuns(site, "Alta Vista", press_once_asked, PageSaving{SaveMode::kSingle});
    const Lines lines = eight->LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "    0 requisites embedded, 3 left out"),
              lines.end());
    EXPECT_EQ(eight->Files().count("prefix1.htm"), stop ? 0u : 1u);
  }
}

// A Stop while eight pages are in flight ends the run at once, leaving
// none of their files, and the log ends as a run of one link at a time
// stopped in its first link ends.
TEST(ParallelRun, StopEndsEveryFetchAndLeavesNoTemporaryFile) {
  Site site;
  ASSERT_TRUE(site.server.Listening());
  std::vector<std::string> links;
  for (int i = 0; i < 8; ++i) {
    links.push_back(PageLink("h" + std::to_string(i) + ".htm"));
    site.routes["/h" + std::to_string(i) + ".htm"] =
        Reply::AnswerAndHold(HttpAnswer("partial " + std::to_string(i)));
  }
  site.Page("/cgi-bin/query?pg=q&what=web&stq=0&fmt=c&q=vok", ResultPageBody("Alta Vista", links));
  Rig rig("Alta Vista", site.server.port(), 8, "out");
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (site.server.requests().size() >= 9) rig.controller->RequestStop();
  });
  poll.start(10);
  rig.controller->RunSearch();
  EXPECT_EQ(rig.controller->outcome(), RunController::Outcome::kStopped);
  EXPECT_EQ(rig.log.lines(), (Lines{"", "Connecting with altavista.test", "Connected", "",
                                    "    Connecting with " + links[0], "    Stop button pressed",
                                    "", "Query finished", "Nothing found"}));
  const auto files = rig.Files();
  EXPECT_EQ(files.size(), 2u);  // the index and the bad links alone
  EXPECT_EQ(files.count("fetched.htm") + files.count("badlinks.htm"), 2u);
}

// Skip ends the link the log shows last; the run goes on with the rest.
TEST(ParallelRun, SkipEndsTheLinkShownLast) {
  Site site;
  ASSERT_TRUE(site.server.Listening());
  const std::string held = PageLink("held.htm"), a = PageLink("a.htm"), b = PageLink("b.htm");
  site.routes["/held.htm"] = Reply::AnswerAndHold(HttpAnswer("partial"));
  site.Page("/a.htm", "a");
  site.Page("/b.htm", "b");
  site.Page("/cgi-bin/query?pg=q&what=web&stq=0&fmt=c&q=vok",
            ResultPageBody("Alta Vista", {held, a, b}));
  Rig rig("Alta Vista", site.server.port(), 8, "out");
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (site.server.requests().size() >= 4 && rig.log.lines().size() >= 5) {
      poll.stop();
      rig.controller->RequestSkip();
    }
  });
  poll.start(10);
  rig.controller->RunSearch();
  EXPECT_EQ(
      rig.log.lines(),
      (Lines{"", "Connecting with altavista.test", "Connected", "", "    Connecting with " + held,
             "    Skip button pressed", "", "    Connecting with " + a,
             "    Page written to file: " + rig.dir + "/prefix0.htm", "",
             "    Connecting with " + b, "    Page written to file: " + rig.dir + "/prefix1.htm",
             "", "Query finished", "Output is in " + rig.dir + "/fetched.htm"}));
  EXPECT_EQ(rig.view.LinksFollowed(), "3");
}

}  // namespace
}  // namespace vok::run
