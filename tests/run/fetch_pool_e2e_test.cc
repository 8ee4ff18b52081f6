// The pool over real connections to keep-alive servers on loopback, driven
// by a pump that counts nested waits: one wait serves every fetch.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <map>
#include <string>
#include <vector>

#include "platform/qt/fd_connection.h"
#include "platform/qt/qt_clock.h"
#include "platform/qt/qt_timer_source.h"
#include "run/fetch_pool.h"
#include "support/event_rounds.h"
#include "support/keep_alive_server.h"

namespace vok::run {
namespace {

using testing::EventRounds;
using testing::KeepAliveReply;
using testing::KeepAliveServer;
using testing::KeptAliveAnswer;

// The path of a request's line.
std::string PathOf(const std::string& request) {
  // For "GET /p0 HTTP/1.1" the first space is at 3, so start is 4, and the next space at 7 gives a
  // length of 3: "/p0". Text without a space comes back whole, since npos + 1 wraps to 0.
  const std::size_t start = request.find(' ') + 1;
  return request.substr(start, request.find(' ', start) - start);
}

// Answers every request with a page that names its path.
KeepAliveServer::Handler PagesAfter(int delay_ms) {
  // The delay is captured by value because the handler runs long after this call has returned.
  return [delay_ms](const std::string& request, int, int) {
    return KeepAliveReply{KeptAliveAnswer("page " + PathOf(request)), false, delay_ms};
  };
}

// The pool is built from clock and timers, so those are declared ahead of it: they exist before it
// and are destroyed after it. The callbacks of Fetch hold a pointer to the Rig, so it must stay in
// place while fetches run.
struct Rig {
  explicit Rig(FetchLimits limits)
      : pool([] { return std::make_unique<platform::FdConnection>(platform::SocketOptions{}); },
             clock, timers, limits) {}
  // The body of a destructor runs before the members go, so rounds can still be read here. Each
  // test that makes a Rig gets this check without asking for it.
  ~Rig() { EXPECT_EQ(rounds.nested(), 0) << "a fetch waited in a loop of its own"; }

  platform::QtClock clock;
  platform::QtTimerSource timers;
  FetchPool pool;
  EventRounds rounds;
  // One entry for each done call, in the order of the calls: the key, then "ok" or the error's
  // text.
  std::vector<std::string> ended;
  // Keyed by port and path, so that the same path on two servers stays apart.
  std::map<std::string, std::string> bodies;

  void Fetch(const KeepAliveServer& server, const std::string& path, int step_timeout_ms = 10000) {
    FetchRequest request;
    request.target = {false, "127.0.0.1", server.port(), path};
    request.step_timeout_ms = step_timeout_ms;
    const std::string key = std::to_string(server.port()) + path;
    // Bytes are appended because a body may arrive in several pieces. The key is copied into the
    // callback, as the local one is gone by then.
    request.sink.body = [this, key](std::string_view bytes) { bodies[key].append(bytes); };
    request.done = [this, key](net::ExchangeResult& result) {
      ended.push_back(key + " " + (result.ok ? "ok" : result.error.text));
    };
    pool.Submit(std::move(request));
  }
  // False means the pool still had work when the bound ran out, so callers assert on it before
  // they look at results.
  bool RunUntilIdle() {
    return rounds.RunUntil([this] { return pool.Idle(); }, 10000);
  }
  std::string Body(const KeepAliveServer& server, const std::string& path) {
    // A key that never got a byte reads as an empty string, so a missing body shows up as a failed
    // comparison.
    return bodies[std::to_string(server.port()) + path];
  }
};

// Shows that the counter can go above zero. Without this, the check for 0 in the Rig's destructor
// could pass just because nested waits went unseen.
TEST(FetchPoolE2e, TheProbeCountsANestedWait) {
  EventRounds rounds;
  bool done = false;
  // The timer fires inside the loop that RunUntil drives, so the wait in this handler is a nested
  // one.
  QTimer::singleShot(0, [&] {
    // A handler that waits in a loop of its own for an event it posted.
    bool posted = false;
    // Queued, so the call is posted and not made on the spot: posted is still false when the loop
    // below starts, and the loop really has to wait.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
          posted = true;
          // Setting a bool is no event. The wake-up keeps the dispatcher from sleeping on after
          // the flag has changed; the one after done does the same for the outer wait.
          QAbstractEventDispatcher::instance()->wakeUp();
        },
        Qt::QueuedConnection);
    while (!posted) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    done = true;
    QAbstractEventDispatcher::instance()->wakeUp();
  });
  EXPECT_TRUE(rounds.RunUntil([&] { return done; }));
  EXPECT_GT(rounds.nested(), 0);
}

TEST(FetchPoolE2e, AKeptAliveConnectionCarriesEveryRequestToItsHost) {
  KeepAliveServer server(PagesAfter(0));
  ASSERT_TRUE(server.Listening());
  // The limits are connections in all, connections to one host, and the milliseconds an idle one
  // is kept. With a single place the five fetches run one after another, which fixes the order of
  // the request lines below.
  Rig rig(FetchLimits{1, 1, 5000});
  for (int i = 0; i < 5; ++i) rig.Fetch(server, "/p" + std::to_string(i));
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_EQ(rig.ended.size(), 5u);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(rig.Body(server, "/p" + std::to_string(i)), "page /p" + std::to_string(i));
  EXPECT_EQ(server.connections(), 1);
  EXPECT_EQ(server.RequestLines(0),
            (std::vector<std::string>{"GET /p0 HTTP/1.1", "GET /p1 HTTP/1.1", "GET /p2 HTTP/1.1",
                                      "GET /p3 HTTP/1.1", "GET /p4 HTTP/1.1"}));
  // The line ends on both sides make this match a whole header line, not a part of another.
  EXPECT_NE(server.requests().at(0).find("\r\nConnection: keep-alive\r\n"), std::string::npos);
  EXPECT_EQ(rig.pool.idle_connections(), 1u);
}

TEST(FetchPoolE2e, ARequestOnAConnectionTheServerClosedGoesAgainOnANewOne) {
  KeepAliveServer server(PagesAfter(0));
  ASSERT_TRUE(server.Listening());
  Rig rig(FetchLimits{1, 1, 5000});
  rig.Fetch(server, "/1");
  ASSERT_TRUE(rig.RunUntilIdle());
  ASSERT_EQ(rig.pool.idle_connections(), 1u);
  // The server ends the kept connection, and the next request goes out on
  // it before the pool has heard.
  server.CloseIdle();
  rig.Fetch(server, "/2");
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_EQ(rig.ended.back(), std::to_string(server.port()) + "/2 ok");
  EXPECT_EQ(rig.Body(server, "/2"), "page /2");
  ASSERT_EQ(server.connections(), 2);
  // The first connection has index 0, so index 1 is the replacement, and it carries the repeated
  // request alone.
  EXPECT_EQ(server.RequestLines(1), std::vector<std::string>{"GET /2 HTTP/1.1"});

  // Once the pool has heard of a close, the next request takes a new
  // connection straight away.
  server.CloseIdle();
  // Events must be pumped here for the pool to learn of the close. Otherwise this would be the
  // lost-request case above once more.
  ASSERT_TRUE(rig.rounds.RunUntil([&] { return rig.pool.idle_connections() == 0; }));
  rig.Fetch(server, "/3");
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_EQ(rig.Body(server, "/3"), "page /3");
  EXPECT_EQ(server.connections(), 3);
  EXPECT_EQ(server.RequestLines(2), std::vector<std::string>{"GET /3 HTTP/1.1"});
}

TEST(FetchPoolE2e, ChunkedBodiesWithExtensionsAndTrailersKeepTheConnection) {
  KeepAliveServer server([](const std::string& request, int, int) {
    const std::string path = PathOf(request);
    std::string body = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Size 5 covers "page " with its space. The extensions are one with a quoted value that holds
    // a space and one with no value.
    body += "5;name=\"a value\";x\r\npage \r\n";
    // Chunk sizes are hexadecimal and to_string writes decimal. The two agree below 10, which
    // holds for "/a" (2) and "/bb" (3).
    body += std::to_string(path.size()) + "\r\n" + path + "\r\n";
    body += "0;last\r\nX-Checksum: 1\r\nExpires: 0\r\n\r\n";
    return KeepAliveReply{body, false, 0};
  });
  ASSERT_TRUE(server.Listening());
  Rig rig(FetchLimits{1, 1, 5000});
  rig.Fetch(server, "/a");
  rig.Fetch(server, "/bb");
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_EQ(rig.Body(server, "/a"), "page /a");
  EXPECT_EQ(rig.Body(server, "/bb"), "page /bb");
  // The second answer can be read on the same connection only if the first was consumed up to the
  // blank line after its trailers.
  EXPECT_EQ(server.connections(), 1);
}

TEST(FetchPoolE2e, AMalformedChunkFailsThePageWithItsReason) {
  KeepAliveServer server([](const std::string&, int, int) {
    // The chunk announces four bytes and three follow.
    return KeepAliveReply{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabc", true, 0};
  });
  ASSERT_TRUE(server.Listening());
  Rig rig(FetchLimits{1, 1, 5000});
  rig.Fetch(server, "/bad");
  ASSERT_TRUE(rig.RunUntilIdle());
  ASSERT_EQ(rig.ended.size(), 1u);
  EXPECT_NE(rig.ended[0].find("Malformed chunked body"), std::string::npos) << rig.ended[0];
}

TEST(FetchPoolE2e, TheServersCountNoMoreConnectionsThanTheLimits) {
  // The delay keeps requests open long enough to overlap, so that the limits come into play.
  KeepAliveServer a(PagesAfter(40));
  KeepAliveServer b(PagesAfter(40));
  ASSERT_TRUE(a.Listening() && b.Listening());
  // Two to each host would make four, so the total of 3 bites as well as the limit for a host.
  Rig rig(FetchLimits{3, 2, 5000});
  for (int i = 0; i < 8; ++i) rig.Fetch(a, "/a" + std::to_string(i));
  for (int i = 0; i < 4; ++i) rig.Fetch(b, "/b" + std::to_string(i));
  int most_at_once = 0;
  ASSERT_TRUE(rig.rounds.RunUntil(
      [&] {
        // Sampled whenever the condition is checked, since neither server alone can see the sum.
        most_at_once = std::max(most_at_once, a.open_connections() + b.open_connections());
        return rig.pool.Idle();
      },
      10000));
  EXPECT_EQ(rig.ended.size(), 12u);
  // The fetches to a come first and fill its two places. How many b gets depends on when a's run
  // out, so its count is given as a range.
  EXPECT_EQ(a.most_open(), 2);
  EXPECT_LE(b.most_open(), 2);
  EXPECT_GE(b.most_open(), 1);
  EXPECT_LE(most_at_once, 3);
  EXPECT_EQ(a.request_lines().size(), 8u);
  EXPECT_EQ(b.request_lines().size(), 4u);
}

TEST(FetchPoolE2e, StopClosesEveryConnectionAtOnce) {
  // Servers that answer only after the test is over.
  KeepAliveServer a(PagesAfter(15000));
  KeepAliveServer b(PagesAfter(15000));
  ASSERT_TRUE(a.Listening() && b.Listening());
  // Of the three fetches to each server two start and one stays queued, hence the wait for 2
  // request lines and not 3. Stop then meets both kinds.
  Rig rig(FetchLimits{4, 2, 5000});
  for (int i = 0; i < 3; ++i) {
    rig.Fetch(a, "/a" + std::to_string(i));
    rig.Fetch(b, "/b" + std::to_string(i));
  }
  ASSERT_TRUE(rig.rounds.RunUntil(
      [&] { return a.request_lines().size() == 2 && b.request_lines().size() == 2; }));
  rig.pool.CancelAll();
  // No events are pumped between the call and these checks, so the pool must be empty when
  // CancelAll returns.
  EXPECT_TRUE(rig.pool.Idle());
  EXPECT_EQ(rig.pool.open_connections(), 0u);
  // The servers see every connection end within a round or two; the bound
  // is generous for a loaded machine, the condition is what counts.
  EXPECT_TRUE(rig.rounds.RunUntil(
      [&] { return a.open_connections() == 0 && b.open_connections() == 0; }, 2000));
  // A cancelled fetch gets no done call, whether it was queued or under way.
  EXPECT_TRUE(rig.ended.empty());
}

TEST(FetchPoolE2e, AStalledAnswerTimesOutItsStepAlone) {
  KeepAliveServer slow(PagesAfter(15000));
  KeepAliveServer quick(PagesAfter(0));
  ASSERT_TRUE(slow.Listening() && quick.Listening());
  // One place for each server: the stalled fetch holds that of slow, while the three quick ones
  // share a single connection in turn.
  Rig rig(FetchLimits{2, 1, 5000});
  rig.Fetch(slow, "/stall", 200);
  for (int i = 0; i < 3; ++i) rig.Fetch(quick, "/q" + std::to_string(i));
  ASSERT_TRUE(rig.RunUntilIdle());
  ASSERT_EQ(rig.ended.size(), 4u);
  // The quick answers come without delay, so the 200 ms timeout is the last to end.
  EXPECT_EQ(rig.ended.back(), std::to_string(slow.port()) + "/stall Operation timed out");
  EXPECT_EQ(quick.connections(), 1);
}

}  // namespace
}  // namespace vok::run
