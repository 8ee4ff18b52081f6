// The event-driven connection against loopback servers, plain, over TLS
// and through a proxy, moved on by a pump that counts nested waits.
#include "platform/qt/fd_connection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/event_rounds.h"
#include "support/loopback_proxy.h"
#include "support/loopback_server.h"
#include "support/test_certificates.h"

namespace vok::platform {
namespace {

using testing::AllByteValues;
using testing::EventRounds;
using testing::HttpAnswer;
using testing::LoopbackProxy;
using testing::LoopbackServer;
using testing::Reply;
using testing::TestCertificates;

constexpr char kSecureHost[] = "secure.vok.test";

// Records what a connection tells, and sends request once it stands.
struct Recorder : ConnectionEvents {
  // The recorder hands the connection its own address, so it is declared after the connection and
  // must stay where it is while events can come. The default request ends in the blank line that
  // closes an HTTP/1.0 header.
  explicit Recorder(AsyncConnection& connection, std::string request = "GET / HTTP/1.0\r\n\r\n")
      : connection(connection), request(std::move(request)) {
    connection.SetEvents(this);
  }
  void OnConnected() override {
    events.push_back("connected");
    connection.Send(request);
  }
  // The bytes are stored before on_data runs, so a hook finds them already in data, and may close
  // the connection from there.
  void OnData(std::string_view bytes) override {
    data.append(bytes);
    if (on_data) on_data();
  }
  void OnClosed() override { events.push_back("closed"); }
  void OnFailed(const ErrorRecord& error) override {
    events.push_back("failed: " + error.text);
    failure = error.number;
  }
  // Looks at the last event alone, so "connected" is no end. A connection that the test closes
  // itself tells nothing and would never count as ended; such a test waits on the server's counts
  // instead.
  bool Ended() const {
    return !events.empty() && (events.back() == "closed" || events.back().starts_with("failed"));
  }

  AsyncConnection& connection;
  std::string request;
  std::vector<std::string> events;
  std::string data;
  int failure = 0;  // the number of the failure told
  std::function<void()> on_data;
};

SocketOptions Resolving() {
  SocketOptions options;
  options.resolve = {{kSecureHost, "127.0.0.1"}};
  return options;
}

TlsOptions TrustingTheTests() { return TlsOptions{{TestCertificates::Get().ca_file()}}; }

class FdConnectionTest : public ::testing::Test {
 protected:
  // Checks the whole test at once: a connection that ran an event loop of its own to wait, instead
  // of returning and going on by events, would raise the count.
  void TearDown() override { EXPECT_EQ(rounds.nested(), 0) << "the connection waited"; }
  bool RunUntilEnded(const Recorder& recorder) {
    return rounds.RunUntil([&] { return recorder.Ended(); }, 10000);
  }
  EventRounds rounds;
};

TEST_F(FdConnectionTest, CarriesAnExchangeAndTellsTheCloseAfterTheData) {
  const std::string answer = AllByteValues(300 * 1000);
  LoopbackServer server(Reply::Answer(answer));
  ASSERT_TRUE(server.Listening());
  FdConnection connection(Resolving());
  Recorder recorder(connection);
  connection.Connect("127.0.0.1", server.port(), false);
  // No event round has run since Connect was called, so anything recorded by now could only have
  // been told from inside it.
  EXPECT_TRUE(recorder.events.empty()) << "an event came from inside Connect";
  ASSERT_TRUE(RunUntilEnded(recorder));
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"connected", "closed"}));
  EXPECT_EQ(recorder.data, answer);
  EXPECT_EQ(server.RequestLines(), std::vector<std::string>{"GET / HTTP/1.0"});
  EXPECT_FALSE(connection.Open());
  EXPECT_FALSE(connection.Proxied());
}

TEST_F(FdConnectionTest, FailuresToReachAHostComeAsEventsWithTheirReasons) {
  SocketOptions unknown = Resolving();
  unknown.resolver = [](const std::string&, std::vector<std::string>*, std::string* text) {
    *text = "Host nowhere.test not found";
    return false;
  };
  const struct {
    const char* name;
    SocketOptions options;
    std::string host;
    int port;
    std::string event;
  } cases[] = {
      {"refused", Resolving(), "127.0.0.1", LoopbackServer::ClosedPort(),
       "failed: Connection refused"},
      {"no such host", unknown, "nowhere.test", 80, "failed: Host nowhere.test not found"},
      {"proxy refused",
       [] {
         // The lambda builds options with a proxy at a port where nothing listens. site.test needs
         // no entry in a resolve table, as the connection fails at the proxy. The expected text
         // stops after the colon because the port is picked at run time.
         SocketOptions options;
         options.http_proxy = {"127.0.0.1", LoopbackServer::ClosedPort()};
         return options;
       }(),
       "site.test", 80, "failed: Proxy 127.0.0.1:"},
  };
  for (const auto& c : cases) {
    FdConnection connection(c.options);
    Recorder recorder(connection);
    connection.Connect(c.host, c.port, false);
    EXPECT_TRUE(recorder.events.empty()) << c.name;
    ASSERT_TRUE(RunUntilEnded(recorder)) << c.name;
    // A failure to connect is one event: no "connected" goes before it and no "closed" comes
    // after.
    ASSERT_EQ(recorder.events.size(), 1u) << c.name;
    EXPECT_TRUE(recorder.events[0].starts_with(c.event)) << c.name << ": " << recorder.events[0];
  }
}

// As FdSocket does, the check judges every address a name resolved to
// before it is connected to: a refused one is never reached, an allowed
// one after it is; the proxy itself is not judged.
TEST_F(FdConnectionTest, TheAddressCheckJudgesEveryResolvedAddressBeforeItIsConnectedTo) {
  LoopbackServer server(Reply::Answer(HttpAnswer("found")));
  LoopbackProxy proxy;
  ASSERT_TRUE(server.Listening() && proxy.Listening());
  proxy.Resolve("proxied.test", "127.0.0.1");
  SocketOptions options;
  options.port = server.port();
  options.resolver = [](const std::string& name, std::vector<std::string>* addresses,
                        std::string*) {
    if (name == "second.test") addresses->push_back("127.0.0.9");
    addresses->push_back("127.0.0.1");
    return true;
  };
  SocketOptions proxied = options;
  proxied.http_proxy = {"127.0.0.1", proxy.port()};
  const struct {
    const char* host;
    const SocketOptions& options;
    std::string allowed;
    std::vector<std::string> judged;
    std::string event;
  } cases[] = {
      {"127.0.0.1", options, "", {"127.0.0.1"}, "failed: Refused 127.0.0.1"},
      {"first.test", options, "", {"127.0.0.1"}, "failed: Refused 127.0.0.1"},
      {"second.test", options, "127.0.0.1", {"127.0.0.9", "127.0.0.1"}, "connected"},
      {"proxied.test", proxied, "", {}, "connected"},
  };
  for (const auto& c : cases) {
    FdConnection connection(c.options);
    std::vector<std::string> judged;
    connection.SetAddressCheck([&](const std::string& address, std::string* reason) {
      judged.push_back(address);
      *reason = "Refused " + address;
      return address == c.allowed;
    });
    // The whole address, which the proxy wants and the server ignores.
    Recorder recorder(connection, "GET http://proxied.test:" + std::to_string(server.port()) +
                                      "/ HTTP/1.0\r\n\r\n");
    connection.Connect(c.host, kConfiguredPort, false);
    ASSERT_TRUE(RunUntilEnded(recorder)) << c.host;
    EXPECT_EQ(recorder.events.front(), c.event) << c.host;
    EXPECT_EQ(judged, c.judged) << c.host;
    // The number is due only where every address is refused and no proxy stands between:
    // proxied.test has an empty allowed too, but its expected failure is 0.
    EXPECT_EQ(recorder.failure,
              c.allowed.empty() && c.options.http_proxy.empty() ? kAddressRefusedNumber : 0)
        << c.host;
  }
  // Only the allowed address and the proxy reached the server.
  EXPECT_EQ(server.connections(), 2);
}

// A reset, and a TLS stream whose TCP connection ends without close_notify,
// fail after the data sent before them; only an orderly end is a close.
TEST_F(FdConnectionTest, AResetOrATlsStreamCutShortIsAFailureAndNotAClose) {
  ASSERT_TRUE(TestCertificates::Get().ok()) << TestCertificates::Get().error();
  // The two Cut rows differ only in TLS. Without it the end of the TCP stream is all the notice
  // there is, so it counts as a close; with it the missing close_notify shows that the stream may
  // have been cut short.
  const struct {
    Reply reply;
    bool tls;
    std::string end;
  } cases[] = {
      {Reply::Reset(HttpAnswer("cut"), 100), false, "failed: Connection reset by peer"},
      {Reply::Reset(HttpAnswer("cut"), 100), true, "failed: Connection reset by peer"},
      {Reply::Cut(HttpAnswer("cut")), false, "closed"},
      {Reply::Cut(HttpAnswer("cut")), true, std::string("failed: ") + kTlsTruncatedText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.end + (c.tls ? " over TLS" : ""));
    LoopbackServer server(c.reply);
    if (c.tls) server.ServeTls(TestCertificates::Get().Server());
    FdConnection connection(Resolving(), TrustingTheTests());
    Recorder recorder(connection);
    connection.Connect(kSecureHost, server.port(), c.tls);
    ASSERT_TRUE(RunUntilEnded(recorder));
    EXPECT_EQ(recorder.events.back(), c.end);
    EXPECT_EQ(recorder.data, HttpAnswer("cut"));
  }
}

TEST_F(FdConnectionTest, TlsCarriesTheExchangeAndChecksTheCertificate) {
  const TestCertificates& certs = TestCertificates::Get();
  ASSERT_TRUE(certs.ok()) << certs.error();
  // One MiB is more than a single TLS record can hold: at 16384 bytes a record it takes at least
  // 64, which the connection has to join in order.
  const std::string answer = AllByteValues(1024 * 1024);
  LoopbackServer server(Reply::Answer(answer));
  server.ServeTls(certs.Server());
  {
    FdConnection connection(Resolving(), TrustingTheTests());
    Recorder recorder(connection);
    connection.Connect(kSecureHost, server.port(), true);
    ASSERT_TRUE(RunUntilEnded(recorder));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"connected", "closed"}));
    EXPECT_EQ(recorder.data, answer);
  }
  {
    // The same server without the test authority in the options. The handshake fails before the
    // connection stands, so the failure is the sole event and the recorder never sends its
    // request.
    FdConnection connection(Resolving());
    Recorder recorder(connection);
    connection.Connect(kSecureHost, server.port(), true);
    ASSERT_TRUE(RunUntilEnded(recorder));
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_TRUE(recorder.events[0].starts_with("failed: certificate not trusted: "))
        << recorder.events[0];
  }
}

TEST_F(FdConnectionTest, ThroughAProxyPlainAsksItAndTlsGoesInATunnel) {
  const TestCertificates& certs = TestCertificates::Get();
  ASSERT_TRUE(certs.ok()) << certs.error();
  LoopbackProxy proxy;
  LoopbackServer server(Reply::Answer(HttpAnswer("through")));
  ASSERT_TRUE(proxy.Listening() && server.Listening());
  proxy.Resolve(kSecureHost, "127.0.0.1");
  SocketOptions options;
  options.http_proxy = {"127.0.0.1", proxy.port()};
  options.tunnel_proxy = {"127.0.0.1", proxy.port()};
  const std::string address = "http://secure.vok.test:" + std::to_string(server.port()) + "/p";
  {
    FdConnection connection(options);
    Recorder recorder(connection, "GET " + address + " HTTP/1.0\r\n\r\n");
    // Starts as the opposite of what is expected, so the test also fails if the hook never runs.
    // Proxied is read while data arrives, not after the connection has ended.
    bool proxied = false;
    recorder.on_data = [&] { proxied = connection.Proxied(); };
    connection.Connect(kSecureHost, server.port(), false);
    ASSERT_TRUE(RunUntilEnded(recorder));
    EXPECT_TRUE(proxied);
    EXPECT_EQ(recorder.data, HttpAnswer("through"));
  }
  server.ServeTls(certs.Server());
  {
    FdConnection connection(options, TrustingTheTests());
    Recorder recorder(connection);
    bool proxied = true;
    recorder.on_data = [&] { proxied = connection.Proxied(); };
    connection.Connect(kSecureHost, server.port(), true);
    ASSERT_TRUE(RunUntilEnded(recorder));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"connected", "closed"}));
    EXPECT_FALSE(proxied);
    EXPECT_EQ(recorder.data, HttpAnswer("through"));
  }
  const std::vector<std::string> lines = proxy.RequestLines();
  // The GET sent inside the tunnel is encrypted, so the proxy sees two request lines in all: the
  // plain GET with the whole address, and the CONNECT.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "GET " + address + " HTTP/1.0");
  EXPECT_EQ(lines[1], "CONNECT secure.vok.test:" + std::to_string(server.port()) + " HTTP/1.1");
}

TEST_F(FdConnectionTest, ACloseEndsEverythingAtOnceAndNoEventFollows) {
  LoopbackServer server(Reply::Drip(HttpAnswer(std::string(2000, 'x')), 100, 5));
  LoopbackServer stalled(Reply::Stall());
  ASSERT_TRUE(server.Listening() && stalled.Listening());
  // Closed from inside its own event.
  FdConnection dripping(Resolving());
  Recorder first(dripping);
  // Closes from within OnData, at the first block. The server sends 100 bytes at a time, so more
  // than 100 in data would mean that bytes were still told after the close.
  first.on_data = [&] { dripping.Close(); };
  dripping.Connect("127.0.0.1", server.port(), false);
  // Closed while its connect is on its way, and while it waits.
  FdConnection connecting(Resolving());
  Recorder second(connecting);
  connecting.Connect("127.0.0.1", stalled.port(), false);
  // No event round lies between Connect and Close, so second must end with no events at all, not
  // even "connected".
  connecting.Close();
  FdConnection waiting(Resolving());
  Recorder third(waiting);
  waiting.Connect("127.0.0.1", stalled.port(), false);
  ASSERT_TRUE(rounds.RunUntil([&] { return !first.data.empty() && waiting.Open(); }));
  waiting.Close();
  EXPECT_FALSE(waiting.Open());
  EXPECT_TRUE(rounds.RunUntil([&] { return server.closed_connections() == 1; }));
  // Whether the connect that was closed at once still reached the server is open, so the counts
  // are compared with each other instead of a fixed number. At least one is asked for, as 0 equal
  // to 0 would prove nothing.
  EXPECT_TRUE(rounds.RunUntil([&] {
    return stalled.connections() >= 1 && stalled.closed_connections() == stalled.connections();
  }));
  EXPECT_EQ(first.events, std::vector<std::string>{"connected"});
  EXPECT_LE(first.data.size(), 100u);
  EXPECT_TRUE(second.events.empty());
  EXPECT_EQ(third.events, std::vector<std::string>{"connected"});
}

}  // namespace
}  // namespace vok::platform
