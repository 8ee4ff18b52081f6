#include "run/transport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <cerrno>
#include <cstring>

#include "platform/qt/fd_socket.h"
#include "platform/qt/qt_clock.h"
#include "support/loopback_server.h"

namespace vok::run {
namespace {

using platform::FdSocket;
using platform::SocketOptions;
using testing::AllByteValues;
using testing::HttpAnswer;
using testing::LoopbackServer;
using testing::Reply;

constexpr int kLongMs = 30000;

// A transport over a real socket, pointed at one loopback server at a time.
class TransportTest : public ::testing::Test {
 protected:
  void PointAt(const LoopbackServer& server) {
    ASSERT_TRUE(server.Listening());
    socket_.set_options({server.port(), {}});
  }
  // Connects to the server and sends a request line.
  bool Ask(const std::string& line = "GET / HTTP/1.0", int timeout_ms = kLongMs) {
    return transport_.ConnectHost("127.0.0.1", timeout_ms) &&
           transport_.SendRequest(line, timeout_ms);
  }

  FdSocket socket_;
  Transport transport_{socket_};
};

TEST_F(TransportTest, RequestIsTheLineAndAnEmptyLineAndNothingElse) {
  LoopbackServer server(Reply::Answer(HttpAnswer("hello")));
  PointAt(server);
  const std::string line = "GET /x HTTP/1.0";
  ASSERT_EQ(line.size(), 15u);
  ASSERT_TRUE(Ask(line)) << transport_.LastError().text;
  platform::AnswerBuffer answer;
  ASSERT_TRUE(transport_.ReceiveAll(kLongMs, &answer)) << transport_.LastError().text;
  EXPECT_EQ(answer.view(), HttpAnswer("hello"));
  EXPECT_FALSE(socket_.Connected());  // ReceiveAll closes

  ASSERT_TRUE(LoopbackServer::WaitUntil([&] { return server.closed_connections() == 1; }));
  EXPECT_EQ(server.received(0), "GET /x HTTP/1.0\r\n\r\n");
  EXPECT_EQ(server.received(0).size(), 19u);
}

TEST_F(TransportTest, LargeAnswerArrivesWholeInBlocksOfAtMost4096) {
  const std::string body = AllByteValues(10000);
  LoopbackServer server(Reply::Answer(body));
  PointAt(server);

  ASSERT_TRUE(Ask());
  platform::AnswerBuffer answer;
  ASSERT_TRUE(transport_.ReceiveAll(kLongMs, &answer)) << transport_.LastError().text;
  EXPECT_EQ(answer.view(), body);

  // The same answer block by block, as the page receiver reads it.
  ASSERT_TRUE(Ask());
  transport_.SetTimeout(kLongMs);
  std::string all, block;
  int blocks = 0;
  platform::ErrorRecord error;
  while (transport_.ReceiveBlock(&block, &error) && !block.empty()) {
    EXPECT_LE(block.size(), Transport::kBlockSize);
    all += block;
    ++blocks;
  }
  EXPECT_EQ(error.text, "");
  EXPECT_EQ(all, body);
  EXPECT_GE(blocks, 3);
  transport_.CloseConnection();
}

TEST_F(TransportTest, ServerClosingWithoutDataGivesAnEmptyAnswer) {
  LoopbackServer server(Reply::Close());
  PointAt(server);
  ASSERT_TRUE(Ask());
  platform::AnswerBuffer answer;
  ASSERT_TRUE(answer.Reserve(5));
  std::size_t room = 0;
  std::memcpy(answer.Room(5, &room), "stale", 5);
  answer.Grow(5);
  EXPECT_TRUE(transport_.ReceiveAll(kLongMs, &answer)) << transport_.LastError().text;
  EXPECT_EQ(answer.view(), "");
}

TEST_F(TransportTest, SilentServerFailsAfterTheTimeoutAndDropsWhatCame) {
  LoopbackServer server(Reply::AnswerAndHold("HTTP/1.0 200 OK\r\n\r\npart of it"));
  PointAt(server);
  ASSERT_TRUE(Ask());
  platform::AnswerBuffer answer;
  EXPECT_FALSE(transport_.ReceiveAll(300, &answer));
  EXPECT_EQ(answer.view(), "");
  EXPECT_EQ(transport_.LastError().text, platform::kSocketTimedOutText);
  EXPECT_EQ(transport_.LastError().number, platform::kTimedOutNumber);
  transport_.CloseConnection();
}

TEST_F(TransportTest, SlowServerSendingWithinEachTimeoutIsReadToTheEnd) {
  const std::string body = AllByteValues(500);
  LoopbackServer server(Reply::Drip(body, 40, 50));
  PointAt(server);
  ASSERT_TRUE(Ask());
  platform::AnswerBuffer answer;
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(transport_.ReceiveAll(250, &answer)) << transport_.LastError().text;
  EXPECT_EQ(answer.view(), body);
  EXPECT_GT(clock.elapsed(), 250);  // longer than one timeout period in all
}

// A deadline bounds the whole exchange, however often the server sends a
// byte within the timeout: the slow page fails as a timed-out one does, and
// a fast one is read as without it.
TEST_F(TransportTest, ADeadlineBoundsTheWholeExchangeOfADrippingServer) {
  platform::QtClock clock;
  transport_.SetDeadline(600, clock);
  EXPECT_EQ(transport_.DeadlineText(), "Deadline of 600 ms passed");
  const std::string body = AllByteValues(200);
  LoopbackServer drip(Reply::Drip(body, 1, 20));  // four seconds in all
  PointAt(drip);
  for (const bool whole_answer : {true, false}) {
    ASSERT_TRUE(Ask("GET / HTTP/1.0", 2000));
    QElapsedTimer elapsed;
    elapsed.start();
    std::string received;
    platform::ErrorRecord error;
    if (whole_answer) {
      platform::AnswerBuffer answer;
      EXPECT_FALSE(transport_.ReceiveAll(2000, &answer));
      error = transport_.LastError();
    } else {
      transport_.SetTimeout(2000);
      std::string block;
      while (transport_.ReceiveBlock(&block, &error) && !block.empty()) received += block;
    }
    EXPECT_EQ(error.text, transport_.DeadlineText()) << whole_answer;
    EXPECT_EQ(error.number, platform::kTimedOutNumber) << whole_answer;
    EXPECT_LT(elapsed.elapsed(), 2000) << whole_answer;
    transport_.CloseConnection();
  }

  LoopbackServer fast(Reply::Answer(body));
  PointAt(fast);
  ASSERT_TRUE(Ask());
  platform::AnswerBuffer answer;
  ASSERT_TRUE(transport_.ReceiveAll(kLongMs, &answer)) << transport_.LastError().text;
  EXPECT_EQ(answer.view(), body);

  // Off again: the dripping server is read to its end.
  transport_.SetDeadline(0, clock);
  LoopbackServer slow(Reply::Drip(body.substr(0, 40), 1, 20));
  PointAt(slow);
  ASSERT_TRUE(Ask());
  platform::AnswerBuffer slow_answer;
  ASSERT_TRUE(transport_.ReceiveAll(2000, &slow_answer)) << transport_.LastError().text;
  EXPECT_EQ(slow_answer.view(), body.substr(0, 40));
}

TEST_F(TransportTest, ConnectFailuresCarryTheSocketLayersError) {
  const struct {
    std::string host;
    int port;
    int number;
  } cases[] = {
      {"no-such-host.invalid", 80, platform::kHostNotFoundNumber},
      {"127.0.0.1", LoopbackServer::ClosedPort(), ECONNREFUSED},
  };
  for (const auto& c : cases) {
    SocketOptions options;
    options.port = c.port;
    // The name is answered by a stand-in resolver: no query leaves the machine.
    options.resolver = [](const std::string&, std::vector<std::string>*, std::string* text) {
      *text = "Host not found";
      return false;
    };
    socket_.set_options(options);
    transport_.LastError() = {};
    EXPECT_FALSE(transport_.ConnectHost(c.host, kLongMs)) << c.host;
    EXPECT_EQ(transport_.LastError().number, c.number) << c.host;
    EXPECT_FALSE(transport_.LastError().text.empty()) << c.host;
    EXPECT_FALSE(socket_.Connected());
    transport_.CloseConnection();  // harmless after a failed connect
  }
}

TEST_F(TransportTest, SuccessLeavesTheLastErrorAsItWas) {
  LoopbackServer server(Reply::Answer("x"));
  PointAt(server);
  transport_.LastError().Set("earlier", 7);
  ASSERT_TRUE(Ask());
  platform::AnswerBuffer answer;
  ASSERT_TRUE(transport_.ReceiveAll(kLongMs, &answer));
  EXPECT_EQ(transport_.LastError().text, "earlier");
}

TEST_F(TransportTest, CancelDuringAReceiveFailsAtOnce) {
  LoopbackServer server(Reply::Stall());
  PointAt(server);
  ASSERT_TRUE(Ask());
  QTimer::singleShot(100, [&] { transport_.CancelOperation(); });
  platform::AnswerBuffer answer;
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(transport_.ReceiveAll(kLongMs, &answer));
  EXPECT_LT(clock.elapsed(), kLongMs / 2);
  EXPECT_EQ(transport_.LastError().text, platform::kSocketCancelledText);
  transport_.CloseConnection();
}

TEST_F(TransportTest, CancelWithNothingInProgressChangesNothing) {
  LoopbackServer server(Reply::Answer("fine"));
  PointAt(server);
  transport_.CancelOperation();
  ASSERT_TRUE(Ask()) << transport_.LastError().text;
  transport_.CancelOperation();
  platform::AnswerBuffer answer;
  ASSERT_TRUE(transport_.ReceiveAll(kLongMs, &answer)) << transport_.LastError().text;
  EXPECT_EQ(answer.view(), "fine");
}

TEST_F(TransportTest, ArmedCancelFailsEveryOperationUntilDisarmed) {
  LoopbackServer server(Reply::Answer("fine"));
  PointAt(server);

  transport_.SetCancelArmed(true);
  EXPECT_FALSE(transport_.ConnectHost("127.0.0.1", kLongMs));
  // The same error as the socket's own cancel, number and all.
  EXPECT_EQ(transport_.LastError().text, platform::kSocketCancelledText);
  EXPECT_EQ(transport_.LastError().number, platform::kCancelledNumber);
  EXPECT_FALSE(transport_.SendRequest("GET / HTTP/1.0", kLongMs));
  platform::AnswerBuffer answer;
  EXPECT_FALSE(transport_.ReceiveAll(kLongMs, &answer));
  platform::ErrorRecord error;
  std::string block;
  EXPECT_FALSE(transport_.ReceiveBlock(&block, &error));
  EXPECT_EQ(error.text, "Operation cancelled");
  EXPECT_EQ(server.connections(), 0);

  transport_.SetCancelArmed(false);
  ASSERT_TRUE(Ask()) << transport_.LastError().text;
  ASSERT_TRUE(transport_.ReceiveAll(kLongMs, &answer));
  EXPECT_EQ(answer.view(), "fine");
}

TEST_F(TransportTest, AnswerIsBoundedByTheLimit) {
  const struct {
    std::size_t bound;
    Reply reply;
    bool ok;
  } cases[] = {
      {10000, Reply::Answer(AllByteValues(10000)), true},
      {9999, Reply::Answer(AllByteValues(10000)), false},
      {100000, Reply::Endless("HTTP/1.0 200 OK\r\n\r\n"), false},
  };
  for (const auto& c : cases) {
    LoopbackServer server(c.reply);
    PointAt(server);
    transport_.set_max_answer_bytes(c.bound);
    ASSERT_TRUE(Ask());
    platform::AnswerBuffer answer;
    EXPECT_EQ(transport_.ReceiveAll(kLongMs, &answer), c.ok) << c.bound;
    if (c.ok) {
      EXPECT_EQ(answer.size(), c.bound);
    } else {
      EXPECT_EQ(answer.view(), "");
      EXPECT_EQ(transport_.LastError().text,
                "Answer larger than " + std::to_string(c.bound) + " bytes");
      EXPECT_EQ(transport_.LastError().number, platform::kAnswerTooLargeNumber);
    }
    EXPECT_FALSE(socket_.Connected());
  }
}

// What a server announces is no reason to take memory: only what arrives
// is held, up to the bound, and a bound beyond the largest one is taken as
// that one.
TEST_F(TransportTest, AnAnnouncedLengthTakesNoMemoryOfItsOwn) {
  const struct {
    std::size_t bound;
    Reply reply;
    bool ok;
  } cases[] = {
      {static_cast<std::size_t>(-1),
       Reply::Answer("HTTP/1.0 200 OK\r\nContent-Length: 1099511627776\r\n\r\nsmall"), true},
      {1 << 20, Reply::Endless("HTTP/1.0 200 OK\r\nContent-Length: 268435456\r\n\r\n"), false},
  };
  for (const auto& c : cases) {
    LoopbackServer server(c.reply);
    PointAt(server);
    transport_.set_max_answer_bytes(c.bound);
    EXPECT_LE(transport_.max_answer_bytes(), Transport::kLargestMaxAnswerBytes);
    ASSERT_TRUE(Ask());
    platform::AnswerBuffer answer;
    EXPECT_EQ(transport_.ReceiveAll(kLongMs, &answer), c.ok) << c.bound;
    if (c.ok) {
      EXPECT_TRUE(answer.view().ends_with("\r\n\r\nsmall"));
    }
    EXPECT_EQ(answer.capacity(), c.ok ? transport_.max_answer_bytes() + 1 : 0u);
  }
}

TEST_F(TransportTest, ShutDownCancelsTheReceiveAndEverythingAfterIt) {
  LoopbackServer server(Reply::Stall());
  PointAt(server);
  ASSERT_TRUE(Ask());
  QTimer::singleShot(100, [&] { transport_.ShutDown(); });
  platform::AnswerBuffer answer;
  EXPECT_FALSE(transport_.ReceiveAll(kLongMs, &answer));
  EXPECT_EQ(transport_.LastError().text, platform::kSocketCancelledText);
  EXPECT_FALSE(transport_.ConnectHost("127.0.0.1", kLongMs));
  EXPECT_EQ(server.connections(), 1);
}

}  // namespace
}  // namespace vok::run
