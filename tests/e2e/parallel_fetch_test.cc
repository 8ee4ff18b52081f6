// vok-cli fetching several links at once (--connections) against a search
// service of the user's own and its pages on loopback: the same answers
// give the same folder and the same log as a run that fetches one link at
// a time (failures, timeouts, skip ranges, redirects, result pages, taken
// names, saving modes, https://, the file size limit), the limits in all
// and per host hold at the server, kept-alive connections are reused,
// closed when idle and survive a server that ends them, Retry-After is
// honoured once, and Deja News keeps to one fetch.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QHostAddress>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "parallel_fetch_rig.h"
#include "support/encoded_bodies.h"
#include "support/loopback_server.h"
#include "support/result_pages.h"
#include "support/test_certificates.h"

namespace vok::testing {
namespace {

// Later links answer sooner, some fail in each way a page fails, one stalls
// past the page timeout, two lie in the skip range, one is redirected, one
// is longer than the byte allowance, one ends at the close, one has no
// body, one comes after a 1xx answer, the links come on three result pages
// and two page names are taken: the run that fetches eight at once writes
// what the run that fetches one at a time writes.
TEST_F(ParallelFetchTest, TheSameAnswersGiveTheSameFolderAndLogAsOneLinkAtATime) {
  const std::string chunked =
      "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n"
      "7;name=\"a value\"\r\n<p>Chun\r\n7;x\r\nked</p>\r\n0\r\nX-Checksum: 1\r\n\r\n";
  const std::string picture = AllByteValues(300);
  const std::vector<Page> pages = {
      {"a", "/first.htm", PageAfter("/first.htm", 600), ""},
      {"b", "/second.htm", PageAfter("/second.htm", 500), ""},
      {"refused", "/gone.htm", {}, "Failed to connect: Connection refused"},
      {"c",
       "/reset.htm",
       {Cut(KeptAliveAnswer(std::string(500, 'r')), 400), false, 0, false, true},
       "Failed to get page: Connection reset by peer"},
      {"d",
       "/cut.htm",
       {Cut(KeptAliveAnswer(std::string(100, 'c')), 60), true, 0},
       "Failed to get page: Cut short: 40 of 100 bytes came"},
      {"a", "/skipped-1.htm", PageAfter("/skipped-1.htm", 0), kSkipped},
      {"b", "/skipped-2.htm", PageAfter("/skipped-2.htm", 0), kSkipped},
      {"c", "/stall.htm", Stalled(), "Failed to get page: Operation timed out"},
      {"d",
       "/picture.png",
       {"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 300\r\n\r\n" + picture,
        false, 300},
       "",
       "png"},
      {"a", "/chunked.htm", {chunked, false, 200}, ""},
      {"b",
       "/missing.htm",
       {"HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone", false, 100},
       ""},
      {"c",
       "/closing.htm",
       {KeptAliveAnswer(PageBody("/closing.htm"), "Connection: close\r\n"), true, 50},
       ""},
      {"d", "/last.htm", PageAfter("/last.htm", 0), ""},
      {"a",
       "/moved.htm",
       Moved(ParallelSite::Link("b", "/arrived.htm")),
       "",
       "htm",
       std::nullopt,
       {"Redirected to " + ParallelSite::Link("b", "/arrived.htm")}},
      {"b", "/long.htm", {KeptAliveAnswer(std::string(3000, 'l')), false, 100}, ""},
      {"c", "/to-close.htm", {"HTTP/1.1 200 OK\r\n\r\n<p>Until the close</p>", true, 50}, ""},
      {"d", "/no-content.htm", {"HTTP/1.1 204 No Content\r\n\r\n", false, 0}, ""},
      {"a",
       "/continued.htm",
       {"HTTP/1.1 100 Continue\r\n\r\n" + KeptAliveAnswer(PageBody("/continued.htm")), false, 0},
       ""},
  };
  site.Serve("/arrived.htm", PageAfter("/arrived.htm", 0));
  RunSettings options;
  options.extra = {"--page-timeout", "1", "--skip-from",      "6",
                   "--skip-to",      "7", "--bytes-per-page", "1000"};
  options.per_result_page = 5;
  // A name taken by a dangling link, and one by a link to the index.
  options.taken = {{"prefix1.htm", "nowhere"}, {"prefix4.htm", "fetched.htm"}};

  const RunOutcome one = Run(pages, 1, options);
  const RunOutcome parallel = Run(pages, kParallel, options);
  for (const RunOutcome* outcome : {&one, &parallel}) {
    SCOPED_TRACE(outcome == &one ? "one at a time" : "eight at once");
    EXPECT_EQ(outcome->exit_code, 0) << outcome->errors;
    EXPECT_EQ(Text(outcome->log), Text(Log(pages, options)));
    ASSERT_EQ(outcome->files.count("prefix3.png"), 1u);
    EXPECT_EQ(outcome->files.at("prefix3.png"), picture);
    ASSERT_EQ(outcome->files.count("prefix5.htm"), 1u);
    EXPECT_EQ(outcome->files.at("prefix5.htm"),
              "<p>Chunked</p>" + BottomLink(ParallelSite::Link("a", "/chunked.htm")));
    // The page past the byte allowance stops at it.
    ASSERT_EQ(outcome->files.count("prefix10.htm"), 1u);
    EXPECT_EQ(outcome->files.at("prefix10.htm"),
              std::string(1000, 'l') + BottomLink(ParallelSite::Link("b", "/long.htm")));
  }
  EXPECT_EQ(parallel.files, one.files);
  EXPECT_FALSE(Asked("/skipped-1.htm") || Asked("/skipped-2.htm"));
}

// Twenty links over four hosts, eight of them to the first, each answered
// after a while: at the server no host ever has more requests in flight
// than the per-host limit, nor the run more than its connections.
TEST_F(ParallelFetchTest, NoHostGetsMoreFetchesAtOnceThanItsLimitNorTheRunMoreThanItsConnections) {
  const std::string hosts = "aaaaaabbbbccaabbccdd";
  // Each page names two images of its host, which a page made one file
  // fetches through the same connections.
  for (int i = 0; i < 2; ++i) {
    const std::string image = "/i" + std::to_string(i) + ".png";
    site.Serve(image, {"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 3\r\n\r\n" +
                           AllByteValues(3),
                       false, 100});
  }
  struct Case {
    int connections;
    std::optional<int> per_host;  // none: the default, 4
    bool single = false;          // pages made one file each
  };
  for (const Case& c : {Case{1, std::nullopt}, Case{kParallel, 2}, Case{3, std::nullopt},
                        Case{16, 1}, Case{kParallel, 3, true}}) {
    SCOPED_TRACE(std::to_string(c.connections) + " connections, " +
                 std::to_string(c.per_host.value_or(4)) + " per host" +
                 (c.single ? ", one file a page" : ""));
    std::vector<Page> pages;
    for (std::size_t i = 0; i < hosts.size(); ++i) {
      const std::string path = "/p" + std::to_string(i) + ".htm";
      const std::string body =
          "<html><body><img src=\"/i0.png\"><img src=\"/i1.png\">" + path + "</body></html>\n";
      Page page{std::string(1, hosts[i]), path, {KeptAliveAnswer(body), false, 150}, ""};
      if (c.single) page.notes = {"2 requisites embedded, 0 left out"};
      pages.push_back(page);
    }
    RunSettings limits;
    limits.per_host = c.per_host;
    if (c.single) limits.extra = {"--save", "single"};
    const RunOutcome outcome = Run(pages, c.connections, limits);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
    EXPECT_EQ(Text(outcome.log), Text(Log(pages)));
    const KeepAliveServer& server = site.server();
    for (const char* host : {"a", "b", "c", "d"})
      EXPECT_LE(server.most_in_flight(std::string(host) + ".par.test"), c.per_host.value_or(4))
          << host;
    EXPECT_LE(server.most_in_flight(), c.connections);
    // More than one at once, or the run did not fetch in parallel at all.
    if (c.connections > 1) {
      EXPECT_GT(server.most_in_flight(), 1);
    }
  }
}

// Five pages of one host over two connections, three of a host that ends
// every kept connection when the next request comes on it, chunked bodies
// with extensions and trailers and a malformed one, and two answers that
// end their connection by their head alone (the server keeps its end
// open): each run stores and fails the same pages, and the run of two
// connections asks on fewer connections than requests, with kept-alive
// HTTP/1.1 requests, and never after an answer that ended its connection.
TEST_F(ParallelFetchTest, KeptAliveConnectionsAreReusedAndOnesTheServerEndsDoNotLoseAPage) {
  const std::string chunked =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
      "5;name=\"a value\";x\r\npage \r\n7\r\nchunked\r\n0;last\r\nX-Checksum: 1\r\nExpires: 0\r\n"
      "\r\n";
  std::vector<Page> pages;
  for (int i = 0; i < 5; ++i) {
    const std::string path = "/k" + std::to_string(i) + ".htm";
    pages.push_back({"a", path, PageAfter(path, 20), ""});
  }
  for (int i = 0; i < 3; ++i) {
    const std::string path = "/c" + std::to_string(i) + ".htm";
    pages.push_back({ParallelSite::kClosingHost, path, PageAfter(path, 20), ""});
  }
  pages.push_back({"b", "/chunked-1.htm", {chunked, false, 0}, ""});
  pages.push_back({"b", "/chunked-2.htm", {chunked, false, 0}, ""});
  pages.push_back(
      {"b",
       "/broken.htm",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\nzz\r\n", false, 0},
       "Failed to get page: Malformed chunked body: no chunk size"});
  const Lines last_on_connection = {"/said-close.htm", "/old-server.htm"};
  pages.push_back(
      {"d",
       last_on_connection[0],
       {KeptAliveAnswer(PageBody("/said-close.htm"), "Connection: close\r\n"), false, 0},
       ""});
  pages.push_back({"d",
                   last_on_connection[1],
                   {"HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nold", false, 0},
                   ""});
  pages.push_back({"d", "/d.htm", PageAfter("/d.htm", 0), ""});
  pages.push_back({"a", "/after.htm", PageAfter("/after.htm", 0), ""});

  for (const int connections : {1, 2}) {
    SCOPED_TRACE(std::to_string(connections) + " connections");
    const RunOutcome outcome = Run(pages, connections);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
    EXPECT_EQ(Text(outcome.log), Text(Log(pages)));
    for (const auto& [file, path] :
         {std::pair{"prefix8.htm", "/chunked-1.htm"}, std::pair{"prefix9.htm", "/chunked-2.htm"}}) {
      const auto found = outcome.files.find(file);
      EXPECT_EQ(found != outcome.files.end() ? found->second : "",
                "page chunked" + BottomLink(ParallelSite::Link("b", path)));
    }
    if (connections == 1) continue;
    const KeepAliveServer& server = site.server();
    EXPECT_LT(server.connections(), static_cast<int>(server.requests().size()));
    int to_closing = 0;
    for (const std::string& request : server.requests()) {
      if (KeepAliveServer::HostOf(request) == "search.par.test") continue;
      const std::string line = request.substr(0, request.find("\r\n"));
      EXPECT_TRUE(line.ends_with(" HTTP/1.1")) << line;
      EXPECT_NE(request.find("\r\nConnection: keep-alive\r\n"), std::string::npos) << request;
      if (KeepAliveServer::HostOf(request) == "closing.par.test") ++to_closing;
    }
    // A page of the closing host was asked on a kept connection the server
    // then ended, and asked again.
    EXPECT_GT(to_closing, 3);
    for (int i = 0; i < server.connections(); ++i) {
      const Lines& asked = server.Requests(i);
      for (std::size_t n = 0; n + 1 < asked.size(); ++n) {
        const std::string path = LoopbackServer::PathOf(asked[n]);
        EXPECT_EQ(std::count(last_on_connection.begin(), last_on_connection.end(), path), 0)
            << path << " was followed by " << asked[n + 1];
      }
    }
  }
}

// A 503 or 429 that names a wait in Retry-After is asked once more after
// it, and only once: the page that answers the second time is stored, and
// the one that keeps refusing is stored as its second refusal.
TEST_F(ParallelFetchTest, RetryAfterIsHonouredOnceWithSeveralConnections) {
  const auto refusal = [](const std::string& status, const std::string& body) {
    return KeepAliveReply{"HTTP/1.1 " + status + "\r\nRetry-After: 1\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n\r\n" + body,
                          false, 0};
  };
  const std::vector<Page> pages = {
      {"a", "/busy.htm", refusal("503 Service Unavailable", "busy"), "", "htm",
       PageAfter("/busy.htm", 0)},
      {"b", "/slow-down.htm", refusal("429 Too Many Requests", "slow down"), ""},
      {"c", "/ok.htm", PageAfter("/ok.htm", 0), ""},
  };
  const RunOutcome outcome = Run(pages, kParallel);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
  EXPECT_EQ(Text(outcome.log), Text(Log(pages)));
  const std::pair<const char*, std::string> stored[] = {
      {"prefix0.htm", PageBody("/busy.htm") + BottomLink(pages[0].link())},
      {"prefix1.htm", "slow down" + BottomLink(pages[1].link())},
  };
  for (const auto& [file, bytes] : stored) {
    const auto found = outcome.files.find(file);
    EXPECT_EQ(found != outcome.files.end() ? found->second : "(none)", bytes) << file;
  }
  Lines asked;
  for (const std::string& line : site.server().request_lines())
    if (line.find("/search?") == std::string::npos) asked.push_back(line);
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked,
            (Lines{"GET /busy.htm HTTP/1.1", "GET /busy.htm HTTP/1.1", "GET /ok.htm HTTP/1.1",
                   "GET /slow-down.htm HTTP/1.1", "GET /slow-down.htm HTTP/1.1"}));
}

// Pages that link each other and embed an image and a stylesheet, saved with
// their links pointing at the run's files, and as one file each: the run of
// eight connections writes the same folder and log as the run of one.
TEST_F(ParallelFetchTest, PagesSavedWithTheirLinksOrAsOneFileAreTheSameWithSeveralConnections) {
  const auto html = [](const std::string& body) {
    return "<html><head><link rel=\"stylesheet\" href=\"/style.css\"></head><body>" + body +
           "<img src=\"/dot.png\"></body></html>\n";
  };
  const std::string two = ParallelSite::Link("b", "/two.htm");
  const std::string one = ParallelSite::Link("a", "/one.htm");
  site.Serve("/style.css",
             {"HTTP/1.1 200 OK\r\nContent-Type: text/css\r\nContent-Length: 18\r\n\r\n"
              "p { color: blue; }",
              false, 50});
  site.Serve("/dot.png",
             {"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 64\r\n\r\n" +
                  AllByteValues(64),
              false, 50});
  const std::vector<Page> pages = {
      {"a", "/one.htm", {KeptAliveAnswer(html("<a href=\"" + two + "\">two</a>")), false, 300}, ""},
      {"b", "/two.htm", {KeptAliveAnswer(html("<a href=\"" + one + "\">one</a>")), false, 100}, ""},
      {"c",
       "/three.htm",
       {KeptAliveAnswer(html("<a href=\"/one.htm\">elsewhere</a>")), false, 0},
       ""},
  };
  for (const char* mode : {"links", "single"}) {
    SCOPED_TRACE(mode);
    RunSettings saving;
    saving.extra = {"--save", mode};
    const RunOutcome by_one = Run(pages, 1, saving);
    const RunOutcome parallel = Run(pages, kParallel, saving);
    EXPECT_EQ(by_one.exit_code, 0) << by_one.errors;
    EXPECT_EQ(parallel.exit_code, 0) << parallel.errors;
    EXPECT_EQ(Text(parallel.log), Text(by_one.log));
    EXPECT_EQ(parallel.files, by_one.files);
    // The first page's link to the second points at the second's file.
    const auto first = by_one.files.find("prefix0.htm");
    ASSERT_NE(first, by_one.files.end());
    EXPECT_NE(first->second.find("href=\"prefix1.htm\""), std::string::npos) << first->second;
  }
}

// https:// links over TLS, from a server whose certificate the tests'
// authority signed and from one nobody vouches for, between plain ones:
// the same folder and log with eight connections as with one.
TEST_F(ParallelFetchTest, HttpsLinksComeTheSameWithSeveralConnections) {
  const TestCertificates& certs = TestCertificates::Get();
  ASSERT_TRUE(certs.ok()) << certs.error();
  const auto https_server = [](const char* address) {
    return std::make_unique<LoopbackServer>(
        [](const std::string& request) {
          const std::string body = PageBody(LoopbackServer::PathOf(request));
          return Reply::Answer("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                               "\r\n\r\n" + body);
        },
        ParallelSite::kServerMs, QHostAddress(QString::fromLatin1(address)));
  };
  const auto secure = https_server("127.0.0.73");
  const auto untrusted = https_server("127.0.0.74");
  ASSERT_TRUE(secure->Listening() && untrusted->Listening());
  secure->ServeTls(certs.Server());
  untrusted->ServeTls(certs.Server(false));
  const auto link = [](const LoopbackServer& server, const char* host, const std::string& path) {
    return "https://" + std::string(host) + ":" + std::to_string(server.port()) + path;
  };
  site.Serve("/plain.htm", PageAfter("/plain.htm", 0));
  const Lines links = {
      link(*secure, "secure.vok.test", "/s1.htm"), link(*untrusted, "untrusted.vok.test", "/u.htm"),
      ParallelSite::Link("a", "/plain.htm"), link(*secure, "secure.vok.test", "/s2.htm"),
      link(*secure, "secure.vok.test", "/s3.htm")};
  RunSettings tls;
  tls.extra = {"--ca-file", certs.ca_file(),
               "--resolve", "secure.vok.test=127.0.0.73",
               "--resolve", "untrusted.vok.test=127.0.0.74"};
  site.Start(links, 1, tls);
  const RunOutcome by_one = site.Finish();
  site.Start(links, kParallel, tls);
  const RunOutcome parallel = site.Finish();
  EXPECT_EQ(by_one.exit_code, 0) << by_one.errors;
  EXPECT_EQ(parallel.exit_code, 0) << parallel.errors;
  EXPECT_EQ(Text(parallel.log), Text(by_one.log));
  EXPECT_EQ(parallel.files, by_one.files);
  const Lines& log = by_one.log;
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "    Failed to connect: certificate not trusted: The certificate is "
                      "self-signed, and untrusted"),
            log.end())
      << Text(log);
  const auto third = by_one.files.find("prefix3.htm");
  EXPECT_EQ(third != by_one.files.end() ? third->second : "(none)",
            PageBody("/s3.htm") + BottomLink(links[4]));
}

// A link waiting for a connection is not timed: with two connections held
// by pages that stall to the page timeout, the pages queued behind them
// take most of the timeout each once their turn comes, and are stored, as
// they are one at a time. The deadline of a page counts from its turn too.
TEST_F(ParallelFetchTest, APageIsTimedFromItsTurnNotFromWhenItWasQueued) {
  const std::vector<Page> pages = {
      {"a", "/stall-1.htm", Stalled(), "Failed to get page: Operation timed out"},
      {"b", "/stall-2.htm", Stalled(), "Failed to get page: Operation timed out"},
      {"c", "/p2.htm", PageAfter("/p2.htm", 700), ""},
      {"d", "/p3.htm", PageAfter("/p3.htm", 700), ""},
      {"a", "/p4.htm", PageAfter("/p4.htm", 700), ""},
      {"b", "/p5.htm", PageAfter("/p5.htm", 700), ""},
  };
  RunSettings timed;
  timed.extra = {"--page-timeout", "1", "--deadline", "2"};
  for (const int connections : {1, 2}) {
    SCOPED_TRACE(std::to_string(connections) + " connections");
    const RunOutcome outcome = Run(pages, connections, timed);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
    EXPECT_EQ(Text(outcome.log), Text(Log(pages)));
  }
}

// Every file vok-cli writes may grow to 64 KiB: the page past that fails
// with the system's text, the others are stored, alike with eight
// connections, whose pages wait in files of their own first.
TEST_F(ParallelFetchTest, APagePastTheFileSizeLimitFailsAlikeWithSeveralConnections) {
  const std::vector<Page> pages = {
      {"a",
       "/large.htm",
       {KeptAliveAnswer(std::string(100000, 'x')), false, 200},
       "Failed to get page: File too large"},
      {"b", "/small.htm", PageAfter("/small.htm", 0), ""},
      {"c",
       "/large-too.htm",
       {KeptAliveAnswer(std::string(100000, 'y')), false, 0},
       "Failed to get page: File too large"},
      {"d", "/last.htm", PageAfter("/last.htm", 0), ""},
  };
  RunSettings limited;
  limited.child_setup = [] {
    constexpr rlim_t kLimit = 65536;
    const rlimit limit{kLimit, kLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_IGN);
  };
  std::optional<RunOutcome> one;
  for (const int connections : {1, kParallel}) {
    SCOPED_TRACE(std::to_string(connections) + " connections");
    const RunOutcome outcome = Run(pages, connections, limited);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
    EXPECT_EQ(Text(outcome.log), Text(Log(pages)));
    ExpectLikeFirst(one, outcome);
  }
}

// A kept connection that waits idle is closed by the run after a while,
// though the run goes on: while a page of another host stalls, only its
// connection stays open at the server.
TEST_F(ParallelFetchTest, AnIdleKeptConnectionIsClosedWhileTheRunGoesOn) {
  const std::vector<Page> pages = {
      {"a", "/first.htm", PageAfter("/first.htm", 0), ""},
      {"b", "/stall.htm", Stalled(), "Stop button pressed"},
  };
  CliProcess& cli = Start(pages, 2);
  const KeepAliveServer& server = site.server();
  ASSERT_TRUE(LoopbackServer::WaitUntil(
      [&] { return (Asked("/first.htm") && Asked("/stall.htm")) || cli.exited(); }, kPromptMs))
      << cli.out() << cli.err();
  constexpr int kIdleBoundMs = 20000;
  EXPECT_TRUE(LoopbackServer::WaitUntil(
      [&] { return server.open_connections() == 1 || cli.exited(); }, kIdleBoundMs));
  EXPECT_FALSE(cli.exited()) << cli.out();
  cli.Signal(SIGINT);
  const RunOutcome outcome = site.Finish();
  EXPECT_EQ(outcome.exit_code, 3) << outcome.errors;
}

// A server that sends more than its Content-Length, or answers again
// unasked, on a connection it keeps: the page ends at its length, and the
// next page of the host comes whole, as with one fetch at a time.
TEST_F(ParallelFetchTest, BytesPastAnAnswerNeverBecomeTheNextPage) {
  const std::vector<Page> pages = {
      {"b", "/surplus.htm", {KeptAliveAnswer("<p>five</p>") + "surplus bytes", false, 0}, ""},
      {"b", "/next.htm", PageAfter("/next.htm", 100), ""},
      {"c",
       "/twice.htm",
       {KeptAliveAnswer("<p>first</p>") + KeptAliveAnswer("<p>unasked</p>"), false, 0},
       ""},
      {"c", "/after-twice.htm", PageAfter("/after-twice.htm", 100), ""},
  };
  std::optional<RunOutcome> one;
  for (const int connections : {1, 2}) {
    SCOPED_TRACE(std::to_string(connections) + " connections");
    const RunOutcome outcome = Run(pages, connections);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
    EXPECT_EQ(Text(outcome.log), Text(Log(pages)));
    const auto next = outcome.files.find("prefix1.htm");
    EXPECT_EQ(next != outcome.files.end() ? next->second : "(none)",
              PageBody("/next.htm") + BottomLink(pages[1].link()));
    const auto after_twice = outcome.files.find("prefix3.htm");
    EXPECT_EQ(after_twice != outcome.files.end() ? after_twice->second : "(none)",
              PageBody("/after-twice.htm") + BottomLink(pages[3].link()));
    ExpectLikeFirst(one, outcome);
  }
}

// Pages in content codings, with a length and chunked, stored decoded with
// their link back at the top or at the bottom: alike with eight
// connections and with one.
TEST_F(ParallelFetchTest, CodedPagesAndTheLinkBackComeOutAlikeWithSeveralConnections) {
  const auto coded = [](const std::string& coding, const std::string& body, bool chunked) {
    const std::string sent = Encoded(coding, body);
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Encoding: " + coding;
    if (!chunked)
      return head + "\r\nContent-Length: " + std::to_string(sent.size()) + "\r\n\r\n" + sent;
    const std::size_t half = sent.size() / 2;
    std::string answer = head + "\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (const std::string& part : {sent.substr(0, half), sent.substr(half)}) {
      char size[16];
      std::snprintf(size, sizeof size, "%zx", part.size());
      answer += size + std::string("\r\n") + part + "\r\n";
    }
    return answer + "0\r\n\r\n";
  };
  const std::string body = PageBody("/coded") + std::string(2000, 'z') + "\n";
  const std::vector<Page> pages = {
      {"a", "/gzip.htm", {coded("gzip", body, false), false, 200}, ""},
      {"b", "/br-chunked.htm", {coded("br", body, true), false, 100}, ""},
      {"c", "/gzip-br.htm", {coded("gzip, br", body, true), false, 0}, ""},
  };
  for (const char* placement : {"top", "bottom"}) {
    SCOPED_TRACE(placement);
    RunSettings placed;
    placed.extra = {"--placement", placement};
    std::optional<RunOutcome> one;
    for (const int connections : {1, kParallel}) {
      SCOPED_TRACE(std::to_string(connections) + " connections");
      const RunOutcome outcome = Run(pages, connections, placed);
      EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
      EXPECT_EQ(Text(outcome.log), Text(Log(pages)));
      for (int n = 0; n < 3; ++n) {
        const auto found = outcome.files.find("prefix" + std::to_string(n) + ".htm");
        ASSERT_NE(found, outcome.files.end()) << n;
        EXPECT_NE(found->second.find(body), std::string::npos) << n;
      }
      ExpectLikeFirst(one, outcome);
    }
  }
}

// No link past the run's limit is asked for, however many connections
// could take it.
TEST_F(ParallelFetchTest, NoLinkPastTheLimitIsAsked) {
  std::vector<Page> pages;
  for (int i = 0; i < 10; ++i) {
    const std::string path = "/n" + std::to_string(i) + ".htm";
    pages.push_back({std::string(1, "abcd"[i % 4]), path, PageAfter(path, 50), ""});
  }
  RunSettings limited;
  limited.max_links = 4;
  for (const int connections : {1, kParallel}) {
    SCOPED_TRACE(std::to_string(connections) + " connections");
    const RunOutcome outcome = Run(pages, connections, limited);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
    EXPECT_EQ(Text(outcome.log), Text(Log({pages.begin(), pages.begin() + 4})));
    for (std::size_t i = 4; i < pages.size(); ++i) EXPECT_FALSE(Asked(pages[i].path)) << i;
  }
}

// Deja News asks for one link at a time, with its pause after each, however
// many connections the run may have.
TEST_F(ParallelFetchTest, DejaNewsKeepsToOneFetchAtATime) {
  std::vector<Page> pages;
  for (const char* host : {"a", "b", "c"}) {
    const std::string path = std::string("/") + host + ".htm";
    pages.push_back({host, path, PageAfter(path, 100), ""});
  }
  RunSettings deja_news;
  deja_news.deja_news = true;
  std::optional<RunOutcome> one;
  for (const int connections : {1, kParallel}) {
    SCOPED_TRACE(std::to_string(connections) + " connections");
    const RunOutcome outcome = Run(pages, connections, deja_news);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
    EXPECT_EQ(site.server().most_in_flight(), 1);
    for (const Page& page : pages) EXPECT_TRUE(Asked(page.path)) << page.path;
    ExpectLikeFirst(one, outcome);
  }
}

}  // namespace
}  // namespace vok::testing
