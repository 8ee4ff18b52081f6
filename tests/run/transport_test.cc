#include "run/transport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/fd_socket.h"
#include "support/fake_clock.h"
#include "support/loopback_server.h"
#include "support/scripted_socket.h"

namespace vok::run {
namespace {

using testing::AllByteValues;
using testing::FakeClock;
using testing::HttpAnswer;
using testing::ScriptedSocket;
using Lines = std::vector<std::string>;

constexpr int kLongMs = 30000;
constexpr char kHost[] = "pages.test";

// An exchange that hands out bytes in blocks of the sizes given, then
// closes.
ScriptedSocket::Exchange Blocks(const std::string& bytes, std::size_t block_size) {
  ScriptedSocket::Exchange exchange;
  for (std::size_t at = 0; at < bytes.size(); at += block_size)
    exchange.blocks.push_back(bytes.substr(at, block_size));
  return exchange;
}

// A transport over a scripted socket: what it sends, the timeout of each
// step and when it closes are the socket's record.
class TransportTest : public ::testing::Test {
 protected:
  // Connects to kHost and sends a request line.
  bool Ask(const std::string& line = "GET / HTTP/1.0", int timeout_ms = kLongMs) {
    return transport_.ConnectHost(kHost, timeout_ms) && transport_.SendRequest(line, timeout_ms);
  }
  // Asks kHost, whose answer runs during inside its first receive, as a
  // handler runs inside a wait, with the answer "after" scripted next; the
  // result of ReceiveAll.
  bool ReceiveCalling(std::function<void()> during) {
    ScriptedSocket::Exchange stall;
    stall.during_receive = [during](std::size_t) { during(); };
    socket_.Script(kHost, stall);
    socket_.Script(kHost, ScriptedSocket::Answer("after"));
    if (!Ask()) return false;
    platform::AnswerBuffer answer;
    return transport_.ReceiveAll(kLongMs, &answer);
  }
  // The timeouts of the receives so far.
  std::vector<int> ReceiveTimeouts() const {
    std::vector<int> timeouts;
    for (const std::string& call : socket_.calls()) {
      if (call.starts_with("receive ")) timeouts.push_back(std::stoi(call.substr(8)));
    }
    return timeouts;
  }

  ScriptedSocket socket_;
  Transport transport_{socket_};
};

TEST_F(TransportTest, RequestIsTheLineAndAnEmptyLineAndNothingElse) {
  socket_.Script(kHost, ScriptedSocket::Answer(HttpAnswer("hello")));
  const std::string line = "GET /x HTTP/1.0";
  ASSERT_EQ(line.size(), 15u);
  ASSERT_TRUE(Ask(line)) << transport_.LastError().text;
  platform::AnswerBuffer answer;
  ASSERT_TRUE(transport_.ReceiveAll(kLongMs, &answer)) << transport_.LastError().text;
  EXPECT_EQ(answer.view(), HttpAnswer("hello"));
  EXPECT_FALSE(socket_.Connected());  // ReceiveAll closes
  EXPECT_EQ(socket_.sent(), Lines{"GET /x HTTP/1.0\r\n\r\n"});
  EXPECT_EQ(socket_.sent()[0].size(), 19u);
}

TEST_F(TransportTest, LargeAnswerArrivesWholeInBlocksOfAtMost4096) {
  const std::string body = AllByteValues(10000);
  socket_.Script(kHost, Blocks(body, 10000));
  ASSERT_TRUE(Ask());
  platform::AnswerBuffer answer;
  ASSERT_TRUE(transport_.ReceiveAll(kLongMs, &answer)) << transport_.LastError().text;
  EXPECT_EQ(answer.view(), body);

  // The same answer block by block, as the page receiver reads it.
  socket_.Script(kHost, Blocks(body, 10000));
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
  EXPECT_EQ(blocks, 3);
  transport_.CloseConnection();
}

// What ReceiveHead read is handed out again, in blocks, before the rest of
// the answer.
TEST_F(TransportTest, TheHeadIsReadOnceAndHandedOutAgainBeforeTheBody) {
  const std::string answer = "HTTP/1.0 200 OK\nA: b\n\n" + AllByteValues(6000);
  socket_.Script(kHost, Blocks(answer, 10));
  ASSERT_TRUE(Ask());
  std::string head;
  ASSERT_TRUE(transport_.ReceiveHead(kLongMs, &head)) << transport_.LastError().text;
  EXPECT_EQ(head, answer.substr(0, 30));
  std::string all, block;
  platform::ErrorRecord error;
  while (transport_.ReceiveBlock(&block, &error) && !block.empty()) all += block;
  EXPECT_EQ(all, answer);
}

TEST_F(TransportTest, ServerClosingWithoutDataGivesAnEmptyAnswer) {
  socket_.Script(kHost, ScriptedSocket::Exchange{});
  ASSERT_TRUE(Ask());
  platform::AnswerBuffer answer;
  ASSERT_TRUE(answer.Reserve(5));
  std::size_t room = 0;
  std::memcpy(answer.Room(5, &room), "stale", 5);
  answer.Grow(5);
  EXPECT_TRUE(transport_.ReceiveAll(kLongMs, &answer)) << transport_.LastError().text;
  EXPECT_EQ(answer.view(), "");
}

// Every receive waits for the timeout afresh, however long the answer has
// taken so far.
TEST_F(TransportTest, SlowServerSendingWithinEachTimeoutIsReadToTheEnd) {
  const std::string body = AllByteValues(500);
  socket_.Script(kHost, Blocks(body, 40));
  ASSERT_TRUE(Ask());
  platform::AnswerBuffer answer;
  ASSERT_TRUE(transport_.ReceiveAll(250, &answer)) << transport_.LastError().text;
  EXPECT_EQ(answer.view(), body);
  EXPECT_EQ(ReceiveTimeouts(), std::vector<int>(14, 250));
}

TEST_F(TransportTest, SilentServerFailsAfterTheTimeoutAndDropsWhatCame) {
  ScriptedSocket::Exchange silent = ScriptedSocket::Answer("HTTP/1.0 200 OK\r\n\r\npart of it");
  silent.receive_error = platform::kSocketTimedOutText;
  socket_.Script(kHost, silent);
  ASSERT_TRUE(Ask());
  platform::AnswerBuffer answer;
  EXPECT_FALSE(transport_.ReceiveAll(300, &answer));
  EXPECT_EQ(answer.view(), "");
  EXPECT_EQ(answer.capacity(), 0u);
  EXPECT_EQ(transport_.LastError().text, platform::kSocketTimedOutText);
  EXPECT_EQ(transport_.LastError().number, platform::kTimedOutNumber);
  EXPECT_EQ(ReceiveTimeouts(), (std::vector<int>{300, 300}));
  transport_.CloseConnection();
}

// A TLS stream that ends without close_notify may have been cut anywhere: the
// answer fails, unless its head's Content-Length has come whole.
TEST_F(TransportTest, AnAnswerEndedWithoutCloseNotifyIsWholeOnlyByItsLength) {
  const struct {
    std::string answer;
    bool whole;
  } cases[] = {
      {"HTTP/1.0 200 OK\r\n\r\nresults, or part of them", false},
      {"HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\npart of it", false},
      {"HTTP/1.0 200 OK\r\nContent-Length: 9\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nall of it",
       false},
      {"HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\nall of it", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    ScriptedSocket::Exchange cut = ScriptedSocket::Answer(c.answer);
    cut.receive_error = platform::kTlsTruncatedText;
    socket_.Script(kHost, cut);
    ASSERT_TRUE(Ask());
    platform::AnswerBuffer answer;
    EXPECT_EQ(transport_.ReceiveAll(kLongMs, &answer), c.whole);
    EXPECT_EQ(answer.view(), c.whole ? c.answer : "");
    EXPECT_EQ(transport_.LastError().text, c.whole ? "" : platform::kTlsTruncatedText);
    transport_.CloseConnection();
  }
}

// A deadline bounds the whole exchange, however often the server sends a
// byte within the timeout: each step waits at most for what is left, a
// time-out of a step the deadline cut is the deadline's, and the slow page
// fails as a timed-out one does. Without it the same page is read to its
// end.
TEST_F(TransportTest, ADeadlineBoundsTheWholeExchangeOfADrippingServer) {
  // Every reading of the clock is 100 ms after the one before.
  std::vector<std::int64_t> readings;
  for (std::int64_t ms = 0; ms <= 10000; ms += 100) readings.push_back(ms);
  FakeClock clock(readings);
  transport_.SetDeadline(600, clock);
  EXPECT_EQ(transport_.DeadlineText(), "Deadline of 600 ms passed");
  const std::string body = AllByteValues(200);
  for (const bool whole_answer : {true, false}) {
    clock.SetMonotonicMs(readings);
    socket_.Script(kHost, Blocks(body, 1));
    ASSERT_TRUE(Ask("GET / HTTP/1.0", 2000)) << transport_.LastError().text;
    platform::ErrorRecord error;
    if (whole_answer) {
      platform::AnswerBuffer answer;
      EXPECT_FALSE(transport_.ReceiveAll(2000, &answer));
      error = transport_.LastError();
    } else {
      transport_.SetTimeout(2000);
      std::string block;
      while (transport_.ReceiveBlock(&block, &error) && !block.empty()) {
      }
    }
    EXPECT_EQ(error.text, transport_.DeadlineText()) << whole_answer;
    EXPECT_EQ(error.number, platform::kTimedOutNumber) << whole_answer;
    // Started at 0; connect at 100, send at 200, then one receive a reading.
    EXPECT_EQ(ReceiveTimeouts(), (std::vector<int>{300, 200, 100})) << whole_answer;
    EXPECT_EQ(socket_.calls()[0], "connect pages.test 500") << whole_answer;
    EXPECT_EQ(socket_.calls()[1], "send 400") << whole_answer;
    transport_.CloseConnection();
    socket_ = ScriptedSocket();
  }

  // A receive that the deadline cut times out: the deadline is to blame.
  clock.SetMonotonicMs(readings);
  ScriptedSocket::Exchange stall;
  stall.receive_error = platform::kSocketTimedOutText;
  socket_.Script(kHost, stall);
  ASSERT_TRUE(Ask("GET / HTTP/1.0", 2000));
  platform::AnswerBuffer answer;
  EXPECT_FALSE(transport_.ReceiveAll(2000, &answer));
  EXPECT_EQ(transport_.LastError().text, transport_.DeadlineText());

  // Off again: the dripping server is read to its end, every receive with
  // its whole timeout.
  transport_.SetDeadline(0, clock);
  socket_ = ScriptedSocket();
  socket_.Script(kHost, Blocks(body.substr(0, 40), 1));
  ASSERT_TRUE(Ask("GET / HTTP/1.0", 2000));
  ASSERT_TRUE(transport_.ReceiveAll(2000, &answer)) << transport_.LastError().text;
  EXPECT_EQ(answer.view(), body.substr(0, 40));
  EXPECT_EQ(ReceiveTimeouts(), std::vector<int>(41, 2000));
}

TEST_F(TransportTest, SuccessLeavesTheLastErrorAsItWas) {
  socket_.Script(kHost, ScriptedSocket::Answer("x"));
  transport_.LastError().Set("earlier", 7);
  ASSERT_TRUE(Ask());
  platform::AnswerBuffer answer;
  ASSERT_TRUE(transport_.ReceiveAll(kLongMs, &answer));
  EXPECT_EQ(transport_.LastError().text, "earlier");
}

// A cancel from inside a wait (a Stop or a Skip) fails the receive at once.
TEST_F(TransportTest, CancelDuringAReceiveFailsAtOnce) {
  EXPECT_FALSE(ReceiveCalling([&] { transport_.CancelOperation(); }));
  EXPECT_EQ(transport_.LastError().text, platform::kSocketCancelledText);
  EXPECT_EQ(transport_.LastError().number, platform::kCancelledNumber);
  transport_.CloseConnection();
  // Only the operation in progress: the next one goes ahead.
  ASSERT_TRUE(Ask()) << transport_.LastError().text;
  platform::AnswerBuffer answer;
  ASSERT_TRUE(transport_.ReceiveAll(kLongMs, &answer));
  EXPECT_EQ(answer.view(), "after");
}

TEST_F(TransportTest, ShutDownCancelsTheReceiveAndEverythingAfterIt) {
  EXPECT_FALSE(ReceiveCalling([&] { transport_.ShutDown(); }));
  EXPECT_EQ(transport_.LastError().text, platform::kSocketCancelledText);
  EXPECT_FALSE(transport_.ConnectHost(kHost, kLongMs));
  EXPECT_EQ(socket_.hosts().size(), 1u);
}

TEST_F(TransportTest, CancelWithNothingInProgressChangesNothing) {
  socket_.Script(kHost, ScriptedSocket::Answer("fine"));
  transport_.CancelOperation();
  ASSERT_TRUE(Ask()) << transport_.LastError().text;
  transport_.CancelOperation();
  platform::AnswerBuffer answer;
  ASSERT_TRUE(transport_.ReceiveAll(kLongMs, &answer)) << transport_.LastError().text;
  EXPECT_EQ(answer.view(), "fine");
}

TEST_F(TransportTest, ArmedCancelFailsEveryOperationUntilDisarmed) {
  socket_.Script(kHost, ScriptedSocket::Answer("fine"));

  transport_.SetCancelArmed(true);
  EXPECT_FALSE(transport_.ConnectHost(kHost, kLongMs));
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
  EXPECT_TRUE(socket_.calls().empty());

  transport_.SetCancelArmed(false);
  ASSERT_TRUE(Ask()) << transport_.LastError().text;
  ASSERT_TRUE(transport_.ReceiveAll(kLongMs, &answer));
  EXPECT_EQ(answer.view(), "fine");
}

TEST_F(TransportTest, AnswerIsBoundedByTheLimit) {
  const struct {
    std::size_t bound;
    ScriptedSocket::Exchange exchange;
    bool ok;
  } cases[] = {
      {10000, Blocks(AllByteValues(10000), 4096), true},
      {9999, Blocks(AllByteValues(10000), 4096), false},
      // An answer without end fails at the bound.
      {100000, Blocks(std::string(1 << 20, 'x'), 65536), false},
  };
  for (const auto& c : cases) {
    socket_.Script(kHost, c.exchange);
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

// What the head announces neither ends nor bounds the answer: it is read to
// the close, and only the limit stops it.
TEST_F(TransportTest, AnAnnouncedLengthNeitherEndsNorBoundsTheAnswer) {
  const std::string body = AllByteValues(3000);
  const struct {
    std::string announced;
    std::size_t bound;
    bool ok;
  } cases[] = {
      {"1099511627776", 1 << 20, true},  // far more than comes
      {"10", 1 << 20, true},             // less than comes
      {"10", 2000, false},               // less than the bound, but more comes
  };
  for (const auto& c : cases) {
    const std::string answer =
        "HTTP/1.0 200 OK\r\nContent-Length: " + c.announced + "\r\n\r\n" + body;
    socket_.Script(kHost, Blocks(answer, 1000));
    transport_.set_max_answer_bytes(c.bound);
    ASSERT_TRUE(Ask());
    platform::AnswerBuffer received;
    EXPECT_EQ(transport_.ReceiveAll(kLongMs, &received), c.ok) << c.announced;
    EXPECT_EQ(received.view(), c.ok ? answer : "") << c.announced;
  }
}

// What the socket layer says of a connection that cannot be made is what
// the transport's caller gets: a real socket, with a stand-in resolver so
// that no query leaves the machine.
TEST(TransportOverARealSocket, ConnectFailuresCarryTheSocketLayersError) {
  using testing::LoopbackServer;
  platform::FdSocket socket;
  Transport transport(socket);
  const struct {
    std::string host;
    int port;
    int number;
  } cases[] = {
      {"no-such-host.invalid", 80, platform::kHostNotFoundNumber},
      {"127.0.0.1", LoopbackServer::ClosedPort(), ECONNREFUSED},
  };
  for (const auto& c : cases) {
    platform::SocketOptions options;
    options.port = c.port;
    options.resolver = [](const std::string&, std::vector<std::string>*, std::string* text) {
      *text = "Host not found";
      return false;
    };
    socket.set_options(options);
    transport.LastError() = {};
    EXPECT_FALSE(transport.ConnectHost(c.host, kLongMs)) << c.host;
    EXPECT_EQ(transport.LastError().number, c.number) << c.host;
    EXPECT_FALSE(transport.LastError().text.empty()) << c.host;
    EXPECT_FALSE(socket.Connected());
    transport.CloseConnection();  // harmless after a failed connect
  }
}

}  // namespace
}  // namespace vok::run
