// One GET on a kept-alive connection, over a connection the test drives by
// hand and timers whose time it moves.
#include "net/http1_exchange.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "net/broken_body.h"
#include "net/browser_headers.h"
#include "net/deadline_text.h"
#include "support/manual_timers.h"
#include "support/scripted_connection.h"

namespace vok::net {
namespace {

using testing::ManualTimers;
using testing::ScriptedConnection;
using testing::ScriptedConnections;

const std::string kRequest =
    "GET /page HTTP/1.1\r\nHost: site.test\r\nUser-Agent: Vok/" VOK_VERSION "\r\n" +
    std::string(kBrowserHeaderLines) + "\r\nConnection: keep-alive\r\n\r\n";

// An exchange on the first scripted connection, with what it handed on.
struct Rig {
  ManualTimers timers;
  ScriptedConnections connections;
  std::unique_ptr<platform::AsyncConnection> connection = connections.Make();
  Http1Exchange exchange{timers, timers};
  std::vector<int> heads;
  std::string body;
  std::optional<ExchangeResult> result;
  int done_calls = 0;
  std::int64_t ended_at_ms = -1;

  ScriptedConnection& scripted() { return connections.at(0); }

  void Start(ExchangeOptions options = {}) {
    ExchangeSink sink;
    sink.head = [this](const AnswerHead& head) { heads.push_back(head.status); };
    sink.body = [this](std::string_view bytes) { body.append(bytes); };
    exchange.Start(*connection, RequestTarget{false, "site.test", 0, "/page"}, std::move(options),
                   std::move(sink), [this](ExchangeResult& ended) {
                     ++done_calls;
                     ended_at_ms = timers.MonotonicMs();
                     result = ended;
                   });
  }
  // Starts, accepts the connection and delivers blocks one after another.
  void Run(const std::vector<std::string>& blocks, ExchangeOptions options = {}) {
    Start(std::move(options));
    scripted().Accept();
    for (const std::string& block : blocks) {
      if (result) break;
      scripted().Deliver(block);
    }
  }
};

TEST(Http1Exchange, ConnectsSendsOneRequestAndReadsTheBodyByItsLength) {
  Rig rig;
  rig.Start();
  EXPECT_EQ(rig.connections.record(0).host, "site.test");
  EXPECT_TRUE(rig.connections.record(0).sent.empty()) << "sent before the connection stood";
  rig.scripted().Accept();
  EXPECT_EQ(rig.connections.record(0).sent, kRequest);
  rig.scripted().Deliver("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123");
  EXPECT_FALSE(rig.result);
  rig.scripted().Deliver("456789");
  ASSERT_TRUE(rig.result);
  EXPECT_TRUE(rig.result->ok) << rig.result->error.text;
  EXPECT_TRUE(rig.result->reusable);
  EXPECT_EQ(rig.body, "0123456789");
  EXPECT_EQ(rig.heads, std::vector<int>{200});
  EXPECT_FALSE(rig.connections.record(0).closed);
  EXPECT_EQ(rig.scripted().events(), nullptr) << "the exchange still listens to its connection";
  EXPECT_EQ(rig.timers.active(), 0);

  // The same connection carries the next exchange without a connect.
  rig.result.reset();
  rig.body.clear();
  rig.Start();
  EXPECT_EQ(rig.connections.record(0).connects, 1);
  EXPECT_EQ(rig.connections.record(0).sent, std::string(kRequest) + kRequest);
  rig.scripted().Deliver("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  ASSERT_TRUE(rig.result);
  EXPECT_TRUE(rig.result->ok);
  EXPECT_TRUE(rig.body.empty());
  EXPECT_EQ(rig.done_calls, 2);
}

TEST(Http1Exchange, TheFramingAndTheHeadDecideWhetherTheConnectionGoesOn) {
  const struct {
    const char* name;
    std::vector<std::string> blocks;
    bool far_close;  // the server closes after the blocks
    std::string body;
    bool reusable;
  } cases[] = {
      {"length", {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc"}, false, "abc", true},
      {"close named",
       {"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 3\r\n\r\nabc"},
       false,
       "abc",
       false},
      {"1.0", {"HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabc"}, false, "abc", false},
      {"1.0 kept",
       {"HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 3\r\n\r\nabc"},
       false,
       "abc",
       true},
      {"to the close", {"HTTP/1.1 200 OK\r\n\r\nab", "c"}, true, "abc", false},
      {"more than asked",
       {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcHTTP"},
       false,
       "abc",
       false},
      {"chunked",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;a=1;b=\"x y\"\r\nabc\r",
        "\n2\r\nde\r\n0;end\r\nExpires: 0\r\nX-Sum: 5\r\n\r\n"},
       false,
       "abcde",
       true},
      {"no body", {"HTTP/1.1 204 No Content\r\nContent-Length: 7\r\n\r\n"}, false, "", true},
      {"interim first",
       {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n", "\r\nz"},
       false,
       "z",
       true},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.Run(c.blocks);
    if (c.far_close && !rig.result) rig.scripted().FarClose();
    ASSERT_TRUE(rig.result) << c.name;
    EXPECT_TRUE(rig.result->ok) << c.name << ": " << rig.result->error.text;
    EXPECT_EQ(rig.body, c.body) << c.name;
    EXPECT_EQ(rig.result->body_bytes, c.body.size()) << c.name;
    EXPECT_EQ(rig.result->reusable, c.reusable) << c.name;
    EXPECT_EQ(rig.connections.record(0).closed, !c.reusable) << c.name;
    EXPECT_EQ(rig.heads.size(), 1u) << c.name;
  }
}

TEST(Http1Exchange, FailsAnAnswerCutShortOrMalformedWithItsReason) {
  const struct {
    const char* name;
    std::vector<std::string> blocks;
    std::string error;
    bool answer_began;
  } cases[] = {
      {"nothing", {}, "The server closed the connection without answering", false},
      {"inside the head",
       {"HTTP/1.1 200 OK\r\nContent-"},
       "The connection closed inside the answer's head",
       true},
      {"short body",
       {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"},
       "Cut short: 3 of 10 bytes came",
       true},
      {"malformed chunk",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcX"},
       "Malformed chunked body",
       true},
      {"chunks cut short",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nab"},
       "Malformed chunked body",
       true},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.Run(c.blocks);
    if (!rig.result) rig.scripted().FarClose();
    ASSERT_TRUE(rig.result) << c.name;
    EXPECT_FALSE(rig.result->ok) << c.name;
    EXPECT_TRUE(rig.result->error.text.starts_with(c.error))
        << c.name << ": " << rig.result->error.text;
    EXPECT_EQ(rig.result->answer_began, c.answer_began) << c.name;
    EXPECT_FALSE(rig.result->reusable) << c.name;
    EXPECT_TRUE(rig.connections.record(0).closed) << c.name;
  }
}

TEST(Http1Exchange, AMalformedChunkFailsAtOnceAfterTheDataBeforeIt) {
  Rig rig;
  rig.Run({"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\nzz\r\n"});
  ASSERT_TRUE(rig.result);
  EXPECT_FALSE(rig.result->ok);
  EXPECT_EQ(rig.result->error.number, kBrokenBodyNumber);
  EXPECT_EQ(rig.body, "abc");
}

TEST(Http1Exchange, AHeadPastItsBoundFails) {
  Rig rig;
  rig.Run({"HTTP/1.1 200 OK\r\n" + std::string(Http1Exchange::kMaxHeadBytes, 'x')});
  ASSERT_TRUE(rig.result);
  EXPECT_FALSE(rig.result->ok);
  EXPECT_EQ(rig.result->error.text, "Answer head larger than 65536 bytes");
}

TEST(Http1Exchange, EachStepHasItsTimeoutAndThePageItsDeadline) {
  {
    Rig rig;
    ExchangeOptions options;
    options.step_timeout_ms = 1000;
    rig.Start(options);
    rig.timers.Advance(999);
    EXPECT_FALSE(rig.result) << "the connect timed out early";
    rig.scripted().Accept();
    rig.timers.Advance(999);
    rig.scripted().Deliver("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n");
    rig.timers.Advance(999);
    rig.scripted().Deliver("ab");
    rig.timers.Advance(999);
    EXPECT_FALSE(rig.result) << "every block starts the step's time again";
    rig.timers.Advance(1);
    ASSERT_TRUE(rig.result);
    EXPECT_EQ(rig.result->error.text, platform::kSocketTimedOutText);
    EXPECT_TRUE(rig.connections.record(0).closed);
  }
  {
    Rig rig;
    ExchangeOptions options;
    options.step_timeout_ms = 1000;
    options.deadline_at_ms = 2500;
    options.deadline_text = DeadlineText(2500);
    rig.Start(options);
    rig.scripted().Accept();
    for (int i = 0; i < 4 && !rig.result; ++i) {
      rig.timers.Advance(800);
      if (!rig.result) rig.scripted().Deliver(i == 0 ? "HTTP/1.1 200 OK\r\n" : "X: y\r\n");
    }
    ASSERT_TRUE(rig.result);
    EXPECT_EQ(rig.ended_at_ms, 2500);
    EXPECT_EQ(rig.result->error.text, "Deadline of 2500 ms passed");
    EXPECT_EQ(rig.result->error.number, platform::kTimedOutNumber);
  }
}

TEST(Http1Exchange, RetryAfterWithinTheDeadlineIsReportedAndNotHandedOn) {
  const std::string busy = "HTTP/1.1 503 Busy\r\nRetry-After: 2\r\nContent-Length: 4\r\n\r\nbusy";
  {
    Rig rig;
    rig.Run({busy});
    ASSERT_TRUE(rig.result);
    EXPECT_TRUE(rig.result->ok);
    EXPECT_EQ(rig.result->retry_after_ms, 2000);
    EXPECT_TRUE(rig.result->reusable);
    EXPECT_TRUE(rig.heads.empty());
    EXPECT_TRUE(rig.body.empty());
  }
  const struct {
    const char* name;
    std::int64_t deadline_at_ms;
    bool honour;
  } kept[] = {{"past the deadline", 2000, true}, {"told not to", 0, false}};
  for (const auto& c : kept) {
    Rig rig;
    ExchangeOptions options;
    options.deadline_at_ms = c.deadline_at_ms;
    options.honour_retry_after = c.honour;
    rig.Run({busy}, options);
    ASSERT_TRUE(rig.result) << c.name;
    EXPECT_FALSE(rig.result->retry_after_ms) << c.name;
    EXPECT_EQ(rig.heads, std::vector<int>{503}) << c.name;
    EXPECT_EQ(rig.body, "busy") << c.name;
  }
}

TEST(Http1Exchange, ASinkMayCancelTheExchange) {
  Rig rig;
  ExchangeSink sink;
  sink.body = [&](std::string_view) { rig.exchange.Cancel(); };
  rig.exchange.Start(*rig.connection, RequestTarget{false, "site.test", 0, "/"}, {}, sink,
                     [&](ExchangeResult&) { ++rig.done_calls; });
  rig.scripted().Accept();
  rig.scripted().Deliver("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nabc");
  EXPECT_FALSE(rig.exchange.Running());
  EXPECT_EQ(rig.done_calls, 0);
  EXPECT_TRUE(rig.connections.record(0).closed);
  EXPECT_EQ(rig.timers.active(), 0);
}

TEST(Http1Exchange, AFailedConnectIsTheResult) {
  Rig rig;
  rig.Start();
  rig.scripted().Fail("Connection refused", ECONNREFUSED);
  ASSERT_TRUE(rig.result);
  EXPECT_FALSE(rig.result->ok);
  EXPECT_EQ(rig.result->error.text, "Connection refused");
  EXPECT_FALSE(rig.result->answer_began);
}

}  // namespace
}  // namespace vok::net
