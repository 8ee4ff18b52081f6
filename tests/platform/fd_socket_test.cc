/*
 * Drives the blocking socket through connects, sends and receives against loopback servers with
 * scripted replies, and checks the result, the error text and number, and how long a call took.
 * ConnectAndAsk and ReceiveToEnd carry the usual exchange: a true Receive with an empty block is
 * the orderly end of data, a false one a failure. Where a name has to be looked up, a resolver set
 * in SocketOptions answers. The cancel tests rely on events running while a call waits: they set a
 * timer or queue a call first, then enter the wait that it has to end.
 */
#include "platform/qt/fd_socket.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/loopback_server.h"

namespace vok::platform {
namespace {

using testing::AllByteValues;
using testing::FullBacklogListener;
using testing::LoopbackServer;
using testing::Reply;

// Long enough that a test which waits for it has plainly failed.
constexpr int kLongMs = 30000;

// The port goes in as the configured one, which a connect uses when it is given kConfiguredPort.
// The socket is built straight in the caller's variable, so FdSocket needs no move.
FdSocket SocketFor(const LoopbackServer& server) {
  SocketOptions options;
  options.port = server.port();
  return FdSocket(options);
}

// Every receive below waits on an open connection with a request sent.
bool ConnectAndAsk(Socket& socket, ErrorRecord* error, int timeout_ms = kLongMs) {
  return socket.Connect("127.0.0.1", kConfiguredPort, timeout_ms, error) &&
         socket.Send("GET / HTTP/1.0\r\n\r\n", timeout_ms, error);
}

// Receives until the far end closes; the sizes of the blocks go to *sizes.
bool ReceiveToEnd(Socket& socket, std::string* all, std::vector<std::size_t>* sizes,
                  ErrorRecord* error, int timeout_ms = kLongMs, std::size_t max_bytes = 4096) {
  std::string block;
  for (;;) {
    // A failure leaves in *all and *sizes what came before it, which the reset test compares. The
    // timeout is counted for each Receive anew, not for the whole answer.
    if (!socket.Receive(&block, max_bytes, timeout_ms, error)) return false;
    if (block.empty()) return true;
    sizes->push_back(block.size());
    all->append(block);
  }
}

TEST(FdSocket, SendsExactlyTheBytesAndReadsTheAnswerInBoundedBlocks) {
  const std::string answer = AllByteValues(10000);
  LoopbackServer server(Reply::Answer(answer));
  ASSERT_TRUE(server.Listening());
  FdSocket socket = SocketFor(server);
  ErrorRecord error;

  ASSERT_TRUE(socket.Connect("127.0.0.1", kConfiguredPort, kLongMs, &error)) << error.text;
  EXPECT_TRUE(socket.Connected());
  ASSERT_TRUE(socket.Send("GET /a HTTP/1.0\r\n\r\n", kLongMs, &error)) << error.text;

  std::string all;
  std::vector<std::size_t> sizes;
  ASSERT_TRUE(ReceiveToEnd(socket, &all, &sizes, &error)) << error.text;
  EXPECT_EQ(all, answer);
  // 10000 bytes in blocks of at most 4096 need at least three: 4096, 4096 and 1808. The network
  // may split them further, so the count has no upper bound.
  EXPECT_GE(sizes.size(), 3u);
  for (std::size_t size : sizes) EXPECT_LE(size, 4096u);
  socket.Close();
  EXPECT_FALSE(socket.Connected());

  ASSERT_TRUE(LoopbackServer::WaitUntil([&] { return server.closed_connections() == 1; }));
  EXPECT_EQ(server.received(0), "GET /a HTTP/1.0\r\n\r\n");
}

// A port named by the connect goes over the configured one, for that
// connection only.
TEST(FdSocket, ANamedPortGoesOverTheConfiguredOne) {
  LoopbackServer configured(Reply::Answer("configured"));
  LoopbackServer named(Reply::Answer("named"));
  ASSERT_TRUE(configured.Listening() && named.Listening());
  FdSocket socket = SocketFor(configured);
  ErrorRecord error;
  // The named port comes first and the configured one second on the same socket: if the first
  // connect left its port behind, the second would read "named" again.
  for (const auto& [port, expected] :
       {std::pair{named.port(), "named"}, std::pair{kConfiguredPort, "configured"}}) {
    ASSERT_TRUE(socket.Connect("127.0.0.1", port, kLongMs, &error)) << error.text;
    ASSERT_TRUE(socket.Send("GET / HTTP/1.0\r\n\r\n", kLongMs, &error)) << error.text;
    std::string all;
    std::vector<std::size_t> sizes;
    ASSERT_TRUE(ReceiveToEnd(socket, &all, &sizes, &error)) << error.text;
    EXPECT_EQ(all, expected);
    socket.Close();
  }
}

TEST(FdSocket, DataSentBeforeTheFarEndClosedStaysReadable) {
  const std::string answer = AllByteValues(10000);
  LoopbackServer server(Reply::Answer(answer));
  // No request is sent here, so the answer must be one the server gives on accepting.
  server.SetAcceptReply(Reply::Answer(answer));
  FdSocket socket = SocketFor(server);
  ErrorRecord error;
  ASSERT_TRUE(socket.Connect("127.0.0.1", kConfiguredPort, kLongMs, &error)) << error.text;
  // The client's side has seen the close before anything is read.
  ASSERT_TRUE(LoopbackServer::WaitUntil([&] { return !socket.Connected(); }));

  std::string all;
  std::vector<std::size_t> sizes;
  // Blocks of at most 1000 make it ten receives or more, all of them after Connected() has turned
  // false; an early end would lose the tail.
  ASSERT_TRUE(ReceiveToEnd(socket, &all, &sizes, &error, kLongMs, 1000)) << error.text;
  EXPECT_EQ(all, answer);
  for (std::size_t size : sizes) EXPECT_LE(size, 1000u);
}

TEST(FdSocket, CloseWithoutDataIsAnEmptyBlock) {
  LoopbackServer server(Reply::Close());
  FdSocket socket = SocketFor(server);
  ErrorRecord error;
  ASSERT_TRUE(ConnectAndAsk(socket, &error)) << error.text;
  // Starts filled, so that an empty block proves that Receive cleared it and did not just leave it
  // alone.
  std::string block = "old";
  ASSERT_TRUE(socket.Receive(&block, 4096, kLongMs, &error)) << error.text;
  EXPECT_EQ(block, "");
}

TEST(FdSocket, SilentServerTimesOutAndSlowServerIsReadToTheEnd) {
  LoopbackServer stalling(Reply::Stall());
  FdSocket socket = SocketFor(stalling);
  ErrorRecord error;
  ASSERT_TRUE(ConnectAndAsk(socket, &error)) << error.text;
  std::string block;
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(socket.Receive(&block, 4096, 300, &error));
  // The lower bound sits 50 ms under the timeout, which leaves room for a timer that fires a
  // little early.
  EXPECT_GE(clock.elapsed(), 250);
  EXPECT_EQ(error.text, kSocketTimedOutText);
  EXPECT_EQ(error.number, kTimedOutNumber);
  socket.Close();

  // One block every 60 ms against a 300 ms timeout: the whole answer takes
  // longer than one timeout period and still arrives.
  const std::string answer = AllByteValues(600);
  // 600 bytes in blocks of 50 are 12 blocks, and the 11 gaps of 60 ms between them come to 660 ms,
  // more than twice the timeout that each Receive gets.
  LoopbackServer dripping(Reply::Drip(answer, 50, 60));
  socket.set_options({dripping.port(), {}});
  ASSERT_TRUE(ConnectAndAsk(socket, &error)) << error.text;
  std::string all;
  std::vector<std::size_t> sizes;
  clock.restart();
  ASSERT_TRUE(ReceiveToEnd(socket, &all, &sizes, &error, 300)) << error.text;
  EXPECT_EQ(all, answer);
  EXPECT_GT(clock.elapsed(), 300);
}

TEST(FdSocket, ResetByTheFarEndFailsAfterTheDataSentBeforeIt) {
  const struct {
    Reply reply;
    std::string before;
  } cases[] = {
      {Reply::Reset("", 0), ""},
      {Reply::Reset("HTTP/1.0 200 OK\r\n\r\nhalf a pa", 100), "HTTP/1.0 200 OK\r\n\r\nhalf a pa"},
  };
  for (const auto& c : cases) {
    LoopbackServer server(c.reply);
    FdSocket socket = SocketFor(server);
    ErrorRecord error;
    ASSERT_TRUE(ConnectAndAsk(socket, &error)) << error.text;
    std::string all;
    std::vector<std::size_t> sizes;
    // Reading to the end must fail in both rows, also after data: a reset reported as an empty
    // block would make a half page look complete.
    EXPECT_FALSE(ReceiveToEnd(socket, &all, &sizes, &error)) << c.before;
    EXPECT_EQ(all, c.before);
    EXPECT_EQ(error.text, "Connection reset by peer");
    socket.Close();
  }
}

TEST(FdSocket, ZeroTimeoutWaitsWithoutLimit) {
  LoopbackServer server(Reply::Drip("late", 4, 200));
  FdSocket socket = SocketFor(server);
  ErrorRecord error;
  // Zero is passed to the connect, the send and the receive alike; taken as a limit of no time it
  // would end the wait before the answer comes. The answer is one block of four bytes, so a single
  // Receive holds all of it.
  ASSERT_TRUE(ConnectAndAsk(socket, &error, 0)) << error.text;
  std::string block;
  ASSERT_TRUE(socket.Receive(&block, 4096, 0, &error)) << error.text;
  EXPECT_EQ(block, "late");
}

TEST(FdSocket, UnresolvedNameGivesTheResolversText) {
  // A stand-in resolver answers, so that no query leaves the machine.
  SocketOptions options;
  std::string asked;
  options.resolver = [&](const std::string& name, std::vector<std::string>*, std::string* text) {
    asked = name;
    *text = "Host not found";
    return false;
  };
  options.resolver_delay_ms = 10;
  FdSocket socket(options);
  ErrorRecord error;
  EXPECT_FALSE(socket.Connect("no-such-host.invalid", kConfiguredPort, kLongMs, &error));
  EXPECT_EQ(asked, "no-such-host.invalid");
  EXPECT_EQ(error.text, "Host not found");
  EXPECT_EQ(error.number, kHostNotFoundNumber);
  EXPECT_FALSE(socket.Connected());
}

TEST(FdSocket, ResolvedNameIsConnectedToItsAddress) {
  LoopbackServer server(Reply::Answer("found"));
  SocketOptions options;
  options.port = server.port();
  // Names under .invalid are reserved and exist in no public DNS, so the connect can succeed only
  // through the address given here.
  options.resolver = [](const std::string&, std::vector<std::string>* addresses, std::string*) {
    addresses->push_back("127.0.0.1");
    return true;
  };
  options.resolver_delay_ms = 10;
  FdSocket socket(options);
  ErrorRecord error;
  ASSERT_TRUE(socket.Connect("service.example.invalid", kConfiguredPort, kLongMs, &error))
      << error.text;
  ASSERT_TRUE(socket.Send("GET / HTTP/1.0\r\n\r\n", kLongMs, &error));
  std::string all;
  std::vector<std::size_t> sizes;
  ASSERT_TRUE(ReceiveToEnd(socket, &all, &sizes, &error)) << error.text;
  EXPECT_EQ(all, "found");
}

// The address check judges the addresses a name resolved to, each before
// it is connected to: a name that resolves to a refused address (whatever
// it resolved to before) reaches nothing, and a name with a second, allowed
// address reaches that one.
TEST(FdSocket, TheAddressCheckJudgesEveryResolvedAddressBeforeItIsConnectedTo) {
  LoopbackServer server(Reply::Answer("found"));
  SocketOptions options;
  options.port = server.port();
  options.resolver = [](const std::string& name, std::vector<std::string>* addresses,
                        std::string*) {
    if (name == "two.example.invalid") addresses->push_back("127.0.0.9");
    addresses->push_back("127.0.0.1");
    return true;
  };
  FdSocket socket(options);
  std::vector<std::string> judged;
  socket.SetAddressCheck([&](const std::string& address, std::string* reason) {
    judged.push_back(address);
    if (address != "127.0.0.9") *reason = "no " + address;
    return address == "127.0.0.9";
  });
  ErrorRecord error;
  EXPECT_FALSE(socket.Connect("one.example.invalid", kConfiguredPort, kLongMs, &error));
  EXPECT_EQ(error.text, "no 127.0.0.1");
  EXPECT_EQ(error.number, kAddressRefusedNumber);
  EXPECT_FALSE(socket.Connected());
  EXPECT_EQ(server.connections(), 0);
  // 127.0.0.9 is allowed but nothing listens there; 127.0.0.1 after it is
  // judged again, and refused again.
  EXPECT_FALSE(socket.Connect("two.example.invalid", kConfiguredPort, kLongMs, &error));
  EXPECT_EQ(judged, (std::vector<std::string>{"127.0.0.1", "127.0.0.9", "127.0.0.1"}));
  EXPECT_EQ(server.connections(), 0);
  // With the check taken away the same name connects, which shows that the check alone had stopped
  // it.
  socket.SetAddressCheck(nullptr);
  ASSERT_TRUE(socket.Connect("one.example.invalid", kConfiguredPort, kLongMs, &error))
      << error.text;
}

// The observer hears of every lookup the resolver was asked for, and of no
// name that the resolve table or a literal address settles.
TEST(FdSocket, TellsTheLookupObserverHowEachLookupEnded) {
  LoopbackServer server(Reply::Answer("found"));
  SocketOptions options;
  options.port = server.port();
  options.resolve["mapped.invalid"] = "127.0.0.1";
  options.resolver = [](const std::string& name, std::vector<std::string>* addresses,
                        std::string* text) {
    if (name != "found.invalid") {
      *text = "Host not found";
      return false;
    }
    addresses->push_back("127.0.0.1");
    return true;
  };
  std::vector<std::pair<std::string, bool>> told;
  // Records into told by reference. silent below is copied from options and takes this observer
  // along, so told is cleared before the second half.
  options.on_lookup = [&](const std::string& host, bool found) { told.emplace_back(host, found); };
  FdSocket socket(options);
  ErrorRecord error;
  for (const char* host : {"found.invalid", "lost.invalid", "mapped.invalid", "127.0.0.1"}) {
    // The result is left unread, since lost.invalid is meant to fail; only what the observer heard
    // counts. The mapped name and the literal address add nothing to told, so four connects leave
    // two entries.
    socket.Connect(host, kConfiguredPort, kLongMs, &error);
    socket.Close();
  }
  EXPECT_EQ(told, (std::vector<std::pair<std::string, bool>>{{"found.invalid", true},
                                                             {"lost.invalid", false}}));

  // A resolver that never answers: the lookup runs out of time.
  SocketOptions silent = options;
  silent.resolver_delay_ms = -1;
  told.clear();
  FdSocket waiting(silent);
  EXPECT_FALSE(waiting.Connect("slow.invalid", kConfiguredPort, 50, &error));
  // A lookup that ran out of time is told as not found, and is told before Connect returns, since
  // no event runs between the two lines.
  EXPECT_EQ(told, (std::vector<std::pair<std::string, bool>>{{"slow.invalid", false}}));
}

TEST(FdSocket, RefusedConnectionGivesTheSocketLayersText) {
  SocketOptions options;
  options.port = LoopbackServer::ClosedPort();
  FdSocket socket(options);
  ErrorRecord error;
  EXPECT_FALSE(socket.Connect("127.0.0.1", kConfiguredPort, kLongMs, &error));
  EXPECT_EQ(error.text, "Connection refused");
  EXPECT_EQ(error.number, ECONNREFUSED);
  EXPECT_FALSE(socket.Connected());
}

TEST(FdSocket, ResolveTableRoutesNamesBeforeTheResolver) {
  LoopbackServer first(Reply::Answer("one"));
  LoopbackServer second(Reply::Answer("two"), LoopbackServer::kDefaultDeadlineMs,
                        QHostAddress(QStringLiteral("127.0.0.2")));
  ASSERT_TRUE(second.Listening());

  const struct {
    const char* host;
    const LoopbackServer& server;
    const char* answer;
  } cases[] = {
      {"service.example.invalid", first, "one"},
      {"Service.EXAMPLE.invalid", first, "one"},
      {"xp2.example.invalid", second, "two"},
  };
  for (const auto& c : cases) {
    SocketOptions options;
    options.port = c.server.port();
    // The keys are in lower case, and the second row of cases asks in mixed case: it has to match
    // too. No resolver is set, so the table is what leads each name to its server.
    options.resolve = {{"service.example.invalid", "127.0.0.1"},
                       {"xp2.example.invalid", "127.0.0.2"}};
    FdSocket socket(options);
    ErrorRecord error;
    ASSERT_TRUE(socket.Connect(c.host, kConfiguredPort, kLongMs, &error))
        << c.host << ": " << error.text;
    ASSERT_TRUE(socket.Send("GET / HTTP/1.0\r\n\r\n", kLongMs, &error));
    std::string all;
    std::vector<std::size_t> sizes;
    ASSERT_TRUE(ReceiveToEnd(socket, &all, &sizes, &error)) << error.text;
    EXPECT_EQ(all, c.answer) << c.host;
  }
}

TEST(FdSocket, CancelEndsAPendingConnectAtOnce) {
  FullBacklogListener listener;
  ASSERT_NE(listener.port(), 0);
  SocketOptions options;
  options.port = listener.port();
  FdSocket socket(options);
  ErrorRecord error;

  // Without a cancel the connect runs into its timeout: the target really
  // does not answer.
  EXPECT_FALSE(socket.Connect("127.0.0.1", kConfiguredPort, 200, &error));
  EXPECT_EQ(error.text, kSocketTimedOutText);

  bool was_busy = false;
  // Fires inside the second connect, as its wait runs the event loop. was_busy is read before
  // Cancel and shows that the timer did meet a connect in progress.
  QTimer::singleShot(100, [&] {
    was_busy = socket.Busy();
    socket.Cancel();
  });
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(socket.Connect("127.0.0.1", kConfiguredPort, kLongMs, &error));
  // Half of 30000 ms lies far from both outcomes: a cancel ends the wait after about 100 ms, a
  // cancel that went unheeded after the full timeout.
  EXPECT_LT(clock.elapsed(), kLongMs / 2);
  EXPECT_TRUE(was_busy);
  EXPECT_EQ(error.text, kSocketCancelledText);
  EXPECT_FALSE(socket.Connected());
  EXPECT_FALSE(socket.Busy());
}

TEST(FdSocket, CancelEndsANameLookup) {
  LoopbackServer server(Reply::Answer("after"));
  SocketOptions options;
  options.port = server.port();
  // The override leads to a name, so the resolver is asked.
  options.resolve = {{"service.example.invalid", "lookup.example.invalid"}};
  // The stand-in resolver answers late, after the cancel, so that the next
  // connect meets its answer; no query leaves the machine.
  options.resolver = [](const std::string&, std::vector<std::string>* addresses, std::string*) {
    addresses->push_back("127.0.0.2");
    return true;
  };
  options.resolver_delay_ms = 30;
  FdSocket socket(options);
  ErrorRecord error;
  // Posted before the connect starts, so it runs first inside the lookup's
  // wait, ahead of the resolver's answer.
  bool was_busy = false;
  QTimer::singleShot(0, [&] {
    was_busy = socket.Busy();
    socket.Cancel();
  });
  EXPECT_FALSE(socket.Connect("service.example.invalid", kConfiguredPort, kLongMs, &error));
  EXPECT_TRUE(was_busy);
  EXPECT_EQ(error.text, kSocketCancelledText);

  // The abandoned lookup's late answer does not disturb the next connect.
  ASSERT_TRUE(ConnectAndAsk(socket, &error)) << error.text;
  std::string all;
  std::vector<std::size_t> sizes;
  ASSERT_TRUE(ReceiveToEnd(socket, &all, &sizes, &error)) << error.text;
  EXPECT_EQ(all, "after");
}

TEST(FdSocket, CancelEndsAPendingReceiveAtOnce) {
  LoopbackServer server(Reply::Stall());
  FdSocket socket = SocketFor(server);
  ErrorRecord error;
  ASSERT_TRUE(ConnectAndAsk(socket, &error)) << error.text;

  ErrorRecord nested_error;
  bool nested_result = true;
  QTimer::singleShot(100, [&] {
    // A second operation from inside the wait is refused, not started.
    std::string ignored;
    // This runs inside the outer Receive. The nested call has an error record of its own, so the
    // busy text cannot mix with the outer call's cancel text, and it must return at once for
    // Cancel to be reached.
    nested_result = socket.Receive(&ignored, 4096, kLongMs, &nested_error);
    socket.Cancel();
  });
  std::string block;
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(socket.Receive(&block, 4096, kLongMs, &error));
  EXPECT_LT(clock.elapsed(), kLongMs / 2);
  EXPECT_EQ(error.text, kSocketCancelledText);
  EXPECT_FALSE(nested_result);
  EXPECT_EQ(nested_error.text, kSocketBusyText);
}

// A Stop may reach the wait as a call queued from another thread rather than
// as an event of the window system; the cancel ends the wait all the same,
// not the time-out.
TEST(FdSocket, ACancelQueuedFromAnotherThreadEndsTheWait) {
  LoopbackServer server(Reply::Stall());
  FdSocket socket = SocketFor(server);
  ErrorRecord error;
  ASSERT_TRUE(ConnectAndAsk(socket, &error)) << error.text;
  std::thread stopper([&socket] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The queued call runs in the thread that the application object lives in, so Cancel is called
    // by the thread that waits and the socket is touched by one thread only.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&socket] { socket.Cancel(); }, Qt::QueuedConnection);
  });
  std::string block;
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(socket.Receive(&block, 4096, kLongMs, &error));
  EXPECT_LT(clock.elapsed(), kLongMs / 2);
  // Joined before socket goes out of scope; a std::thread destroyed while joinable ends the
  // program.
  stopper.join();
  EXPECT_EQ(error.text, kSocketCancelledText);
}

TEST(FdSocket, CloseFromInsideAWaitIsACancelNotAnEndOfData) {
  LoopbackServer server(Reply::Stall());
  FdSocket socket = SocketFor(server);
  ErrorRecord error;
  ASSERT_TRUE(ConnectAndAsk(socket, &error)) << error.text;
  QTimer::singleShot(100, [&] { socket.Close(); });
  std::string block;
  // If the close came back as true with an empty block, ReceiveToEnd and callers like it would
  // take a cut answer for a whole one.
  EXPECT_FALSE(socket.Receive(&block, 4096, kLongMs, &error));
  EXPECT_EQ(error.text, kSocketCancelledText);
  EXPECT_FALSE(socket.Connected());
}

TEST(FdSocket, CancelWithNothingInProgressChangesNothing) {
  LoopbackServer server(Reply::Answer("fine"));
  FdSocket socket = SocketFor(server);
  // A cancel made while nothing runs must not be remembered: each of the three comes just before
  // an operation that would otherwise end as cancelled.
  socket.Cancel();
  ErrorRecord error;
  ASSERT_TRUE(socket.Connect("127.0.0.1", kConfiguredPort, kLongMs, &error)) << error.text;
  socket.Cancel();
  ASSERT_TRUE(socket.Send("GET / HTTP/1.0\r\n\r\n", kLongMs, &error));
  socket.Cancel();
  std::string all;
  std::vector<std::size_t> sizes;
  ASSERT_TRUE(ReceiveToEnd(socket, &all, &sizes, &error)) << error.text;
  EXPECT_EQ(all, "fine");
  EXPECT_EQ(error.text, "");
}

TEST(FdSocket, OperationsWithoutAConnectionFail) {
  FdSocket socket;
  ErrorRecord error;
  std::string block;
  EXPECT_FALSE(socket.Send("x", kLongMs, &error));
  EXPECT_EQ(error.text, kSocketNotConnectedText);
  // Cleared so that the text checked next comes from Receive and is not left over from Send.
  error = {};
  EXPECT_FALSE(socket.Receive(&block, 4096, kLongMs, &error));
  EXPECT_EQ(error.text, kSocketNotConnectedText);
  socket.Close();  // harmless
  EXPECT_FALSE(socket.Connected());
}

}  // namespace
}  // namespace vok::platform
