// Stop and Skip on vok-cli while it fetches several links at once: with
// many fetches in flight, pages done early waiting their turn, a result
// page or a requisite or a Retry-After wait under way, each signal acts on
// what the log shows last, and the run ends (or goes on) with the log and
// folder of a run that fetches one link at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "parallel_fetch_rig.h"
#include "support/loopback_server.h"
#include "support/result_pages.h"

namespace vok::testing {
namespace {

// Stop with eight fetches in flight, three pages done early and waiting:
// vok-cli ends promptly, every connection closes, no file of a page that
// was not yet its turn remains, and the log and folder are those of a run
// that fetched one link at a time and was stopped at the first.
TEST_F(ParallelFetchTest, StopWithEightFetchesInFlightEndsAsAStopOfOneFetch) {
  const std::string hosts = "abcdabcdabcd";
  std::vector<Page> pages;
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    const std::string path = "/s" + std::to_string(i) + ".htm";
    const bool early = i >= 1 && i <= 3;  // the rest stall
    pages.push_back({std::string(1, hosts[i]), path, early ? PageAfter(path, 0) : Stalled(), ""});
  }
  std::optional<RunOutcome> one;
  for (const int connections : {1, kParallel}) {
    SCOPED_TRACE(std::to_string(connections) + " connections");
    CliProcess& cli = Start(pages, connections);
    const KeepAliveServer& server = site.server();
    // The service's request, and one or eleven of the pages'.
    const std::size_t asked = connections == 1 ? 2 : 12;
    ASSERT_TRUE(LoopbackServer::WaitUntil(
        [&] {
          return (server.requests().size() == asked && server.in_flight() == connections) ||
                 cli.exited();
        },
        kPromptMs))
        << cli.out();
    ASSERT_FALSE(cli.exited()) << cli.out() << cli.err();
    if (connections > 1) {
      // The three pages done early wait under names of their own.
      EXPECT_TRUE(
          LoopbackServer::WaitUntil([&] { return site.Files().size() == 2 + 3; }, kPromptMs));
    }
    cli.Signal(SIGINT);
    EXPECT_TRUE(cli.WaitForExit(kPromptMs));
    EXPECT_TRUE(
        LoopbackServer::WaitUntil([&] { return server.open_connections() == 0; }, kPromptMs));
    const RunOutcome outcome = site.Finish();
    EXPECT_EQ(outcome.exit_code, 3) << outcome.errors;
    const Lines end = {"",
                       "    Connecting with " + pages[0].link(),
                       "    Stop button pressed",
                       "",
                       "Query finished",
                       "Nothing found"};
    EXPECT_EQ(Text(outcome.log), Text(Concat({ParallelSite::Opening(), end})));
    Lines names;
    for (const auto& [name, bytes] : outcome.files) names.push_back(name);
    EXPECT_EQ(names, (Lines{"badlinks.htm", "fetched.htm"}));
    ExpectLikeFirst(one, outcome);
  }
}

// Stop or Skip while the second result page is asked, its links' turn not
// yet come: the run of eight connections, which asks for it while the
// first page's links are still coming, ends with the same log, folder and
// status as the run of one fetch at a time.
TEST_F(ParallelFetchTest, StopOrSkipAtTheNextResultPageEndsAsWithOneFetch) {
  std::vector<Page> pages;
  for (int i = 0; i < 6; ++i) {
    const std::string path = "/r" + std::to_string(i) + ".htm";
    pages.push_back({std::string(1, "abcd"[i % 4]), path, PageAfter(path, 300 - 50 * i), ""});
  }
  // A Skip leaves the result page waiting until its time-out; asked again,
  // it lists nothing more.
  site.Serve("/search?q=parallel&start=3", Stalled(),
             KeepAliveReply{KeptAliveAnswer("<html><body></body></html>\n"), false, 0});
  RunSettings paged;
  paged.per_result_page = 3;
  paged.extra = {"--database-timeout", "1"};
  for (const int signal_number : {SIGINT, SIGUSR1}) {
    SCOPED_TRACE(signal_number == SIGINT ? "Stop" : "Skip");
    std::optional<RunOutcome> one;
    for (const int connections : {1, kParallel}) {
      SCOPED_TRACE(std::to_string(connections) + " connections");
      CliProcess& cli = Start(pages, connections, paged);
      const auto asked_twice = [&] {
        const Lines lines = cli.Lines();
        return std::count(lines.begin(), lines.end(), "Connecting with search.par.test") == 2;
      };
      ASSERT_TRUE(LoopbackServer::WaitUntil(
          [&] { return (asked_twice() && Asked("/search?q=parallel&start=3")) || cli.exited(); },
          kPromptMs))
          << cli.out();
      cli.Signal(signal_number);
      const RunOutcome outcome = site.Finish();
      if (signal_number == SIGINT) {
        EXPECT_EQ(outcome.exit_code, 3) << outcome.errors;
        EXPECT_EQ(std::count(outcome.log.begin(), outcome.log.end(), "Stop button pressed"), 1)
            << Text(outcome.log);
      }
      if (one) {
        EXPECT_EQ(outcome.exit_code, one->exit_code);
      }
      ExpectLikeFirst(one, outcome);
    }
  }
}

// Stop or Skip while the page shown last waits for a requisite to embed,
// with other pages in flight and done early behind it: the same log and
// folder as the run of one fetch at a time.
TEST_F(ParallelFetchTest, StopOrSkipAmongTheRequisitesOfThePageShownLast) {
  site.Serve("/stall.css", Stalled());
  const std::vector<Page> pages = {
      {"a",
       "/styled.htm",
       {KeptAliveAnswer("<html><head><link rel=\"stylesheet\" href=\"/stall.css\"></head>"
                        "<body>styled</body></html>\n"),
        false, 0},
       ""},
      {"b", "/early.htm", PageAfter("/early.htm", 0), ""},
      {"c", "/later.htm", PageAfter("/later.htm", 300), ""},
  };
  RunSettings single;
  single.extra = {"--save", "single"};
  for (const int signal_number : {SIGINT, SIGUSR1}) {
    SCOPED_TRACE(signal_number == SIGINT ? "Stop" : "Skip");
    std::optional<RunOutcome> one;
    for (const int connections : {1, kParallel}) {
      SCOPED_TRACE(std::to_string(connections) + " connections");
      CliProcess& cli = Start(pages, connections, single);
      ASSERT_TRUE(
          LoopbackServer::WaitUntil([&] { return Asked("/stall.css") || cli.exited(); }, kPromptMs))
          << cli.out();
      cli.Signal(signal_number);
      const RunOutcome outcome = site.Finish();
      EXPECT_EQ(outcome.exit_code, signal_number == SIGINT ? 3 : 0) << outcome.errors;
      ExpectLikeFirst(one, outcome);
    }
    EXPECT_EQ(one->files.count("prefix0.htm"), 1u) << Text(one->log);
  }
}

// Stop while the page shown last waits out its Retry-After: the run ends
// at once, as a Stop in any other wait.
TEST_F(ParallelFetchTest, StopDuringARetryAfterWaitEndsTheRunAtOnce) {
  const std::vector<Page> pages = {
      {"a",
       "/busy.htm",
       {"HTTP/1.1 503 Service Unavailable\r\nRetry-After: 30\r\nContent-Length: 0\r\n\r\n", false,
        0},
       ""},
      {"b", "/p1.htm", PageAfter("/p1.htm", 0), ""},
  };
  CliProcess& cli = Start(pages, kParallel);
  ASSERT_TRUE(LoopbackServer::WaitUntil(
      [&] {
        // Both answered: the 503 is on its way, and its wait begins.
        return (Asked("/busy.htm") && Asked("/p1.htm") && site.server().in_flight() == 0) ||
               cli.exited();
      },
      kPromptMs))
      << cli.out();
  cli.Signal(SIGINT);
  EXPECT_TRUE(cli.WaitForExit(kPromptMs));
  const RunOutcome outcome = site.Finish();
  EXPECT_EQ(outcome.exit_code, 3) << outcome.errors;
  EXPECT_EQ(Text(outcome.log),
            Text(Concat({ParallelSite::Opening(),
                         {"", "    Connecting with " + pages[0].link(), "    Stop button pressed",
                          "", "Query finished", "Nothing found"}})));
  Lines names;
  for (const auto& [name, bytes] : outcome.files) names.push_back(name);
  EXPECT_EQ(names, (Lines{"badlinks.htm", "fetched.htm"}));
}

// Skip (SIGUSR1) with many fetches in flight skips the link whose
// "Connecting with" line the log shows last, and the run goes on: twice,
// with the same log and folder as the run of one fetch at a time.
TEST_F(ParallelFetchTest, SkipWithFetchesInFlightSkipsTheLinkTheLogShowsLast) {
  const std::vector<Page> pages = {
      {"a", "/stall-1.htm", Stalled(), "Skip button pressed"},
      {"b", "/stall-2.htm", Stalled(), "Skip button pressed"},
      {"c", "/p2.htm", PageAfter("/p2.htm", 300), ""},
      {"d", "/p3.htm", PageAfter("/p3.htm", 200), ""},
      {"a", "/p4.htm", PageAfter("/p4.htm", 100), ""},
      {"b", "/p5.htm", PageAfter("/p5.htm", 0), ""},
  };
  std::optional<RunOutcome> one;
  for (const int connections : {1, kParallel}) {
    SCOPED_TRACE(std::to_string(connections) + " connections");
    CliProcess& cli = Start(pages, connections);
    for (const Page& stalled : {pages[0], pages[1]}) {
      ASSERT_TRUE(cli.WaitForLine("    Connecting with " + stalled.link(), kPromptMs))
          << cli.out() << cli.err();
      ASSERT_TRUE(LoopbackServer::WaitUntil([&] { return Asked(stalled.path); }, kPromptMs));
      cli.Signal(SIGUSR1);
    }
    const RunOutcome outcome = site.Finish();
    EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
    EXPECT_EQ(Text(outcome.log), Text(Log(pages)));
    ExpectLikeFirst(one, outcome);
  }
}

}  // namespace
}  // namespace vok::testing
