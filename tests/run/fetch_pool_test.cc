// The pool of fetches over scripted connections and timers whose time the
// test moves: the limits, the order, kept-alive connections and their end,
// the retries, Skip and Stop.
#include "run/fetch_pool.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/manual_timers.h"
#include "support/scripted_connection.h"

namespace vok::run {
namespace {

using testing::ManualTimers;
using testing::ScriptedConnections;

// The length is taken from the body, so the end of an answer is known without a close and the
// connection can be kept. Anything passed as extra must be whole header lines, each with its line
// end.
std::string Answer(const std::string& body, const std::string& extra = "") {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra +
         "\r\n" + body;
}

// The path of the last request sent on connection i.
std::string LastPath(const std::string& sent) {
  // The record holds all that was sent on the connection, so the search runs from the back to find
  // the newest request.
  const std::size_t get = sent.rfind("GET ");
  if (get == std::string::npos) return "";
  // With "GET /a2 HTTP/1.1" at 0 the path starts at 4 and the next space is at 7: 7 - 0 - 4 = 3
  // characters.
  return sent.substr(get + 4, sent.find(' ', get + 4) - get - 4);
}

struct Rig {
  // The manual timers serve as both clock and timer source, so one Advance moves the two together.
  // They and the connections are declared before the pool, which uses them.
  explicit Rig(FetchLimits limits = {})
      : pool([this] { return connections.Make(); }, timers, timers, limits) {}

  ManualTimers timers;
  ScriptedConnections connections;
  FetchPool pool;
  std::vector<std::string> ended;  // "path ok|error", in the order they ended
  // Keyed by the path alone, so a test must not use one path for two fetches whose bodies it wants
  // apart.
  std::map<std::string, std::string> bodies;

  // Returns the pool's number for the fetch, which Cancel takes.
  int Fetch(const std::string& host, const std::string& path, int deadline_ms = 0) {
    FetchRequest request;
    request.target = {false, host, 0, path};
    request.deadline_ms = deadline_ms;
    request.sink.body = [this, path](std::string_view bytes) { bodies[path].append(bytes); };
    request.done = [this, path](net::ExchangeResult& result) {
      ended.push_back(path + " " + (result.ok ? "ok" : result.error.text));
    };
    return pool.Submit(std::move(request));
  }
  // Connections to host in the order made, by index.
  std::vector<std::size_t> To(const std::string& host) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < connections.size(); ++i)
      if (connections.record(i).host == host) found.push_back(i);
    return found;
  }
  // Accepts connection i and answers its request with body.
  void Serve(std::size_t i, const std::string& body, bool accept = true) {
    // A connection is accepted once, for its first request. Later answers on a kept one go through
    // Deliver directly.
    if (accept) connections.at(i).Accept();
    connections.at(i).Deliver(Answer(body));
  }
};

TEST(FetchPool, StartsUpToTheLimitsInTheOrderOfSubmission) {
  Rig rig(FetchLimits{3, 2, 5000});
  for (int i = 0; i < 4; ++i) rig.Fetch("a.test", "/a" + std::to_string(i));
  rig.Fetch("b.test", "/b0");
  rig.Fetch("b.test", "/b1");
  // Two to a.test (its limit), and b.test's first takes the third place.
  EXPECT_EQ(rig.pool.in_flight(), 3u);
  // Waiting are /a2 and /a3, held back by the limit for a.test, and /b1, held back by the total of
  // 3.
  EXPECT_EQ(rig.pool.queued(), 3u);
  ASSERT_EQ(rig.connections.size(), 3u);
  EXPECT_EQ(rig.To("a.test"), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(rig.To("b.test"), (std::vector<std::size_t>{2}));

  // a.test's first ends: its connection carries a.test's next request.
  rig.Serve(0, "a0");
  EXPECT_EQ(rig.ended, (std::vector<std::string>{"/a0 ok"}));
  EXPECT_EQ(rig.connections.size(), 3u);
  EXPECT_EQ(LastPath(rig.connections.record(0).sent), "/a2");
  // The second request went out without another connect.
  EXPECT_EQ(rig.connections.record(0).connects, 1);
  // This frees a place in all, but a.test still has /a1 and /a2 under way, its limit of 2. So /b1
  // goes next, though /a3 was submitted earlier.
  rig.Serve(2, "b0");
  EXPECT_EQ(LastPath(rig.connections.record(2).sent), "/b1");
  rig.Serve(1, "a1");
  rig.connections.at(0).Deliver(Answer("a2"));
  rig.connections.at(2).Deliver(Answer("b1"));
  rig.connections.at(1).Deliver(Answer("a3"));
  EXPECT_TRUE(rig.pool.Idle());
  EXPECT_EQ(rig.connections.size(), 3u) << "a kept-alive connection was not used again";
  EXPECT_EQ(rig.bodies["/a3"], "a3");
  EXPECT_EQ(rig.pool.idle_connections(), 3u);
}

TEST(FetchPool, IdleConnectionsCloseAfterTheirTimeOrWhenTheServerDoes) {
  Rig rig(FetchLimits{4, 2, 1000});
  rig.Fetch("a.test", "/1");
  rig.Fetch("b.test", "/2");
  rig.Serve(0, "1");
  rig.Serve(1, "2");
  EXPECT_EQ(rig.pool.idle_connections(), 2u);
  rig.connections.at(1).FarClose();
  EXPECT_TRUE(rig.connections.record(1).closed);
  EXPECT_EQ(rig.pool.idle_connections(), 1u);
  // Time has not moved since the answers, so the idle time of 1000 ms started at 0: open at 999,
  // closed at 1000.
  rig.timers.Advance(999);
  EXPECT_FALSE(rig.connections.record(0).closed);
  rig.timers.Advance(1);
  EXPECT_TRUE(rig.connections.record(0).closed);
  EXPECT_EQ(rig.pool.idle_connections(), 0u);
  EXPECT_EQ(rig.pool.open_connections(), 0u);
  // The next request to b.test needs a new connection.
  rig.Fetch("b.test", "/3");
  EXPECT_EQ(rig.connections.size(), 3u);
  // Advancing by 0 runs what is due now. Closing and destroying are separate steps, and the test
  // asks for the second only after this call.
  rig.timers.Advance(0);
  EXPECT_TRUE(rig.connections.record(0).destroyed) << "a closed connection was kept";
}

TEST(FetchPool, ANewConnectionTakesThePlaceOfTheLongestIdleOne) {
  // The idle time is far longer than the test, so a close here can come only from the need for a
  // place. The clock does not move either: the longest idle one is told by the order in which they
  // fell idle.
  Rig rig(FetchLimits{2, 2, 60000});
  rig.Fetch("a.test", "/1");
  rig.Fetch("b.test", "/2");
  rig.Serve(0, "1");
  rig.Serve(1, "2");
  // Idle connections count towards the total of 2, so c.test has no place until one of them goes.
  rig.Fetch("c.test", "/3");
  EXPECT_TRUE(rig.connections.record(0).closed);
  EXPECT_FALSE(rig.connections.record(1).closed);
  EXPECT_EQ(rig.pool.open_connections(), 2u);
}

TEST(FetchPool, ARequestThatAClosedKeptConnectionLostGoesOnceOnANewOne) {
  Rig rig;
  rig.Fetch("a.test", "/1");
  rig.Serve(0, "1");
  // The server closed the connection as the next request went out.
  rig.Fetch("a.test", "/2");
  EXPECT_EQ(LastPath(rig.connections.record(0).sent), "/2");
  // Not a byte of an answer to /2 has come, which is what allows the request to go again.
  rig.connections.at(0).FarClose();
  ASSERT_EQ(rig.connections.size(), 2u);
  EXPECT_TRUE(rig.ended.size() == 1) << "the lost request failed the fetch";
  rig.Serve(1, "2");
  EXPECT_EQ(rig.ended, (std::vector<std::string>{"/1 ok", "/2 ok"}));

  // Once only, and never when the answer had begun.
  rig.Fetch("a.test", "/3");
  // A status line without the end of the head: the answer has begun, so the close that follows
  // ends the fetch and no new connection is made.
  rig.connections.at(1).Deliver("HTTP/1.1 200 OK\r\n");
  rig.connections.at(1).FarClose();
  EXPECT_EQ(rig.connections.size(), 2u);
  EXPECT_EQ(rig.ended.back(), "/3 The connection closed inside the answer's head");
  rig.Fetch("a.test", "/4");
  rig.Serve(2, "4");
  // Goes out on kept connection 2 and is lost, then goes again on connection 3. That one is new
  // and closes unanswered too, which ends the fetch: four connections, not five.
  rig.Fetch("a.test", "/5");
  rig.connections.at(2).FarClose();
  rig.connections.at(3).Accept();
  rig.connections.at(3).FarClose();
  EXPECT_EQ(rig.ended.back(), "/5 The server closed the connection without answering");
  EXPECT_EQ(rig.connections.size(), 4u);
}

TEST(FetchPool, RetryAfterIsHonouredOnceWithinTheDeadline) {
  Rig rig;
  rig.Fetch("a.test", "/busy", 10000);
  rig.connections.at(0).Accept();
  // The length lets the pool read the 429 to its end and keep the connection for the second try.
  const std::string busy =
      "HTTP/1.1 429 Too Many\r\nRetry-After: 3\r\nContent-Length: 4\r\n\r\nslow";
  rig.connections.at(0).Deliver(busy);
  EXPECT_TRUE(rig.ended.empty());
  EXPECT_EQ(rig.pool.in_flight(), 1u) << "the wait gave up the fetch's place";
  rig.timers.Advance(2999);
  // The search starts at 10, past the first request's own "GET", so a hit would be a second
  // request sent before the 3000 ms were over.
  EXPECT_EQ(rig.connections.record(0).sent.find("GET", 10), std::string::npos);
  rig.timers.Advance(1);
  // Asked again on the kept-alive connection; a second 429 is the answer.
  EXPECT_EQ(LastPath(rig.connections.record(0).sent), "/busy");
  rig.connections.at(0).Deliver(busy);
  ASSERT_EQ(rig.ended, (std::vector<std::string>{"/busy ok"}));
  // The text is there once, not as "slowslow": the body of the 429 that was retried never reached
  // the sink.
  EXPECT_EQ(rig.bodies["/busy"], "slow");

  // A wait that would end past the deadline is not made.
  rig.Fetch("a.test", "/late", 2000);
  // The wait of 3000 ms does not fit in the deadline of 2000 ms, so this first 429 is handed on as
  // the answer, with no time passing.
  rig.connections.at(0).Deliver(busy);
  EXPECT_EQ(rig.ended.back(), "/late ok");
  EXPECT_EQ(rig.bodies["/late"], "slow");
}

TEST(FetchPool, SkipEndsOneFetchAndStopEndsAllAtOnce) {
  // /1 and /2 take the two places, /3 and /4 queue.
  Rig rig(FetchLimits{2, 1, 5000});
  const int first = rig.Fetch("a.test", "/1");
  rig.Fetch("b.test", "/2");
  const int queued = rig.Fetch("c.test", "/3");
  rig.Fetch("d.test", "/4");
  rig.connections.at(0).Accept();
  EXPECT_TRUE(rig.pool.Cancel(queued));
  EXPECT_TRUE(rig.pool.Cancel(first));
  // A fetch that has already been cancelled is no longer known to the pool.
  EXPECT_FALSE(rig.pool.Cancel(first));
  EXPECT_TRUE(rig.connections.record(0).closed);
  // The place went to d.test; c.test never started.
  ASSERT_EQ(rig.connections.size(), 3u);
  EXPECT_EQ(rig.connections.record(2).host, "d.test");
  rig.Serve(1, "2");
  EXPECT_EQ(rig.pool.idle_connections(), 1u);
  // The idle connection to b.test has to make way for this one, so CancelAll meets two fetches
  // under way, /4 and /5.
  rig.Fetch("e.test", "/5");
  rig.pool.CancelAll();
  EXPECT_TRUE(rig.pool.Idle());
  EXPECT_EQ(rig.connections.open(), 0);
  EXPECT_EQ(rig.pool.open_connections(), 0u);
  EXPECT_EQ(rig.ended, (std::vector<std::string>{"/2 ok"}));
  rig.timers.Advance(0);
  // Records outlive their connections, so the end of each can still be read here.
  for (std::size_t i = 0; i < rig.connections.size(); ++i)
    EXPECT_TRUE(rig.connections.record(i).destroyed) << i;
  // Stop must leave no timer behind that could fire later for a fetch or connection that is gone.
  EXPECT_EQ(rig.timers.active(), 0);
}

TEST(FetchPool, ADoneCallMaySubmitAndCancel) {
  Rig rig(FetchLimits{1, 1, 5000});
  // Captured by reference, because the number of /2 is known only after /1 has been submitted. The
  // callback first reads it during Serve, when it is set.
  int later = 0;
  FetchRequest request;
  request.target = {false, "a.test", 0, "/1"};
  request.done = [&](net::ExchangeResult&) {
    rig.Fetch("a.test", "/3");
    rig.pool.Cancel(later);
  };
  rig.pool.Submit(std::move(request));
  later = rig.Fetch("a.test", "/2");
  // One call sets off the whole chain: /1 ends, /2 takes its connection, and then the done call
  // queues /3 and cancels /2. The place that this frees goes to /3 on a new connection.
  rig.Serve(0, "1");
  // /2 had taken the kept connection as /1 ended, and its Skip closed it.
  EXPECT_EQ(LastPath(rig.connections.record(0).sent), "/2");
  EXPECT_TRUE(rig.connections.record(0).closed);
  ASSERT_EQ(rig.connections.size(), 2u);
  rig.connections.at(1).Accept();
  EXPECT_EQ(LastPath(rig.connections.record(1).sent), "/3");
  EXPECT_EQ(rig.pool.in_flight(), 1u);
  EXPECT_EQ(rig.pool.queued(), 0u);
}

TEST(FetchPool, TheDeadlineCountsFromTheFetchsTurn) {
  Rig rig(FetchLimits{1, 1, 5000});
  rig.Fetch("a.test", "/1");
  rig.Fetch("a.test", "/2", 1500);
  // /2 spends these 1000 ms in the queue, and they must not count.
  rig.timers.Advance(1000);
  rig.Serve(0, "1");
  // The time is now 2499. Counted from submission, the deadline would have passed at 1500; counted
  // from its turn at 1000, it falls at 2500.
  rig.timers.Advance(1499);
  EXPECT_EQ(rig.ended.size(), 1u);
  rig.timers.Advance(1);
  EXPECT_EQ(rig.ended.back(), "/2 Deadline of 1500 ms passed");
}

}  // namespace
}  // namespace vok::run
