// The plain and the TLS socket through an HTTP proxy on loopback.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/qt/fd_socket.h"
#include "platform/qt/tls_socket.h"
#include "support/loopback_proxy.h"
#include "support/loopback_server.h"
#include "support/socket_reads.h"
#include "support/test_certificates.h"

namespace vok::platform {
namespace {

using testing::HttpAnswer;
using testing::LoopbackProxy;
using testing::LoopbackServer;
using testing::ReceiveToEnd;
using testing::Reply;
using testing::TestCertificates;

// For waits that should end well before it; reaching it means a failure.
constexpr int kLongMs = 30000;
// The names that only the proxy can resolve; SetUp tells it where they lead.
constexpr char kPagesHost[] = "pages.vok.test";
constexpr char kSecureHost[] = "secure.vok.test";

// Options that send everything through proxy; the program itself resolves
// no name (its stand-in resolver records what it is asked and knows none),
// so that every name must go to the proxy as it is.
SocketOptions ThroughProxy(const LoopbackProxy& proxy, std::vector<std::string>* asked) {
  SocketOptions options;
  // Used by plain connections, whose requests the proxy fetches itself.
  options.http_proxy = {"127.0.0.1", proxy.port()};
  // Used by TLS connections, for which the proxy only opens a tunnel.
  options.tunnel_proxy = {"127.0.0.1", proxy.port()};
  // The resolver keeps the pointer asked, so the vector must outlive each socket made with these
  // options.
  options.resolver = [asked](const std::string& name, std::vector<std::string>*,
                             std::string* text) {
    asked->push_back(name);
    *text = "Host not found";
    // A connection that depended on a local lookup would therefore fail, besides leaving its name
    // in asked.
    return false;
  };
  return options;
}

class ProxySocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running.
    ASSERT_TRUE(proxy.Listening() && server.Listening());
    proxy.Resolve(kPagesHost, "127.0.0.1");
    proxy.Resolve(kSecureHost, "127.0.0.1");
  }
  LoopbackProxy proxy;
  LoopbackServer server{Reply::Answer(HttpAnswer("through the proxy"))};
  // The names the program tried to resolve itself; empty when each was left to the proxy.
  std::vector<std::string> asked;
};

TEST_F(ProxySocketTest, APlainConnectionGoesToTheProxyWhichFetchesTheAbsoluteAddress) {
  FdSocket socket(ThroughProxy(proxy, &asked));
  ErrorRecord error;
  ASSERT_TRUE(socket.Connect(kPagesHost, server.port(), kLongMs, &error)) << error.text;
  // Tells the caller to put the absolute address into its request line, as the next lines do.
  EXPECT_TRUE(socket.Proxied());
  const std::string line =
      "GET http://pages.vok.test:" + std::to_string(server.port()) + "/a.htm HTTP/1.0";
  ASSERT_TRUE(socket.Send(line + "\r\n\r\n", kLongMs, &error)) << error.text;
  std::string all;
  ASSERT_TRUE(ReceiveToEnd(socket, &all, &error)) << error.text;
  EXPECT_EQ(all, HttpAnswer("through the proxy"));
  // The proxy sees the absolute address, while the server behind it gets only the path.
  EXPECT_EQ(proxy.RequestLines(), (std::vector<std::string>{line}));
  EXPECT_EQ(server.RequestLines(), (std::vector<std::string>{"GET /a.htm HTTP/1.0"}));
  EXPECT_TRUE(asked.empty());
  socket.Close();
  // The state belongs to the connection and ends with it.
  EXPECT_FALSE(socket.Proxied());
}

TEST_F(ProxySocketTest, AHostThatNoProxyNamesIsReachedDirectly) {
  SocketOptions options = ThroughProxy(proxy, &asked);
  // Both proxies are still set in the options, so it is this entry that makes the connection
  // direct.
  options.no_proxy = net::ParseNoProxy("127.0.0.1");
  FdSocket plain(options);
  // Connect on a TLS socket makes a plain connection, so this shows that the exception also holds
  // through that layer.
  TlsSocket socket(plain);
  ErrorRecord error;
  ASSERT_TRUE(socket.Connect("127.0.0.1", server.port(), kLongMs, &error)) << error.text;
  EXPECT_FALSE(socket.Proxied());
  ASSERT_TRUE(socket.Send("GET /direct HTTP/1.0\r\n\r\n", kLongMs, &error)) << error.text;
  std::string all;
  ASSERT_TRUE(ReceiveToEnd(socket, &all, &error)) << error.text;
  // The answer alone would not show the way it took; the proxy must not have been contacted at
  // all.
  EXPECT_EQ(proxy.connections(), 0);
  EXPECT_EQ(server.RequestLines(), (std::vector<std::string>{"GET /direct HTTP/1.0"}));
}

TEST_F(ProxySocketTest, ATlsConnectionGoesThroughATunnelAndVerifiesTheHostAskedFor) {
  const auto& certs = TestCertificates::Get();
  ASSERT_TRUE(certs.ok()) << certs.error();
  server.ServeTls(certs.Server());
  FdSocket plain(ThroughProxy(proxy, &asked));
  // The tests' authority is trusted, so the handshake can succeed only if the certificate fits
  // kSecureHost and not the proxy's address.
  TlsSocket socket(plain, TlsOptions{{certs.ca_file()}});
  ErrorRecord error;
  ASSERT_TRUE(socket.ConnectSecure(kSecureHost, server.port(), kLongMs, &error)) << error.text;
  // Once the tunnel is open the socket speaks to the server itself, so the request carries a path
  // and not an absolute address.
  EXPECT_FALSE(socket.Proxied());
  ASSERT_TRUE(socket.Send("GET /secret HTTP/1.0\r\n\r\n", kLongMs, &error)) << error.text;
  std::string all;
  ASSERT_TRUE(ReceiveToEnd(socket, &all, &error)) << error.text;
  EXPECT_EQ(all, HttpAnswer("through the proxy"));
  const std::string target = "secure.vok.test:" + std::to_string(server.port());
  // The CONNECT is all the proxy records: the name goes to it unresolved, and the GET passes
  // inside the encrypted stream.
  EXPECT_EQ(proxy.requests(),
            (std::vector<std::string>{"CONNECT " + target + " HTTP/1.1\r\nHost: " + target +
                                      "\r\n\r\n"}));
  EXPECT_EQ(server.RequestLines(), (std::vector<std::string>{"GET /secret HTTP/1.0"}));
  EXPECT_TRUE(asked.empty());
}

// A proxy that ends the lines of its answer with LF alone opens the tunnel
// as well as one that ends them with CR LF.
TEST_F(ProxySocketTest, ATunnelAnsweredWithBareLineFeedsOpens) {
  const auto& certs = TestCertificates::Get();
  ASSERT_TRUE(certs.ok()) << certs.error();
  server.ServeTls(certs.Server());
  // The blank line that ends this answer is "\n\n"; a reader waiting for "\r\n\r\n" would never
  // see the end.
  proxy.SetTunnelAnswer("HTTP/1.0 200 Connection established\nProxy-agent: loopback\n\n");
  FdSocket plain(ThroughProxy(proxy, &asked));
  TlsSocket socket(plain, TlsOptions{{certs.ca_file()}});
  ErrorRecord error;
  // The shorter time-out makes such a wait fail in 5 seconds and not in 30.
  ASSERT_TRUE(socket.ConnectSecure(kSecureHost, server.port(), 5000, &error)) << error.text;
  ASSERT_TRUE(socket.Send("GET /secret HTTP/1.0\r\n\r\n", kLongMs, &error)) << error.text;
  std::string all;
  ASSERT_TRUE(ReceiveToEnd(socket, &all, &error)) << error.text;
  EXPECT_EQ(all, HttpAnswer("through the proxy"));
}

TEST_F(ProxySocketTest, AProxyThatFailsTheConnectionSaysSo) {
  const std::string target = "secure.vok.test:" + std::to_string(server.port());
  // Stands for a proxy that is not running: connecting to this port is refused.
  const int closed = LoopbackServer::ClosedPort();
  const struct {
    std::function<void(LoopbackProxy&)> setup;
    int proxy_port;  // 0: the proxy's own
    std::string reason;
  } cases[] = {
      {[](LoopbackProxy& p) { p.RefuseTunnels("HTTP/1.1 403 Forbidden"); }, 0,
       "The proxy refused a tunnel to " + target + ": HTTP/1.1 403 Forbidden"},
      {[](LoopbackProxy& p) { p.RefuseTunnels("HTTP/1.1 407 Proxy Authentication Required"); }, 0,
       "The proxy refused a tunnel to " + target + ": HTTP/1.1 407 Proxy Authentication Required"},
      {[](LoopbackProxy&) {}, closed,
       "Proxy 127.0.0.1:" + std::to_string(closed) + ": Connection refused"},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh proxy, so no refusal carries over to the next one.
    LoopbackProxy misbehaving;
    c.setup(misbehaving);
    SocketOptions options = ThroughProxy(misbehaving, &asked);
    if (c.proxy_port != 0) options.tunnel_proxy.port = c.proxy_port;
    FdSocket plain(options);
    TlsSocket socket(plain);
    ErrorRecord error;
    EXPECT_FALSE(socket.ConnectSecure(kSecureHost, server.port(), kLongMs, &error)) << c.reason;
    // A refusal quotes the status line of the proxy as it came, and a failed connection names the
    // proxy's address, so the user can tell the proxy from the site.
    EXPECT_EQ(error.text, c.reason);
    EXPECT_FALSE(socket.Connected());
  }
}

TEST_F(ProxySocketTest, ATunnelThatIsNeverAnsweredEndsAtTheTimeoutOrOnCancel) {
  // The proxy takes the connection but leaves the CONNECT without an answer, so the wait under
  // test is the one for the tunnel and not the TCP connect.
  proxy.StallTunnels(true);
  FdSocket plain(ThroughProxy(proxy, &asked));
  TlsSocket socket(plain);
  ErrorRecord error;
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(socket.ConnectSecure(kSecureHost, server.port(), 300, &error));
  EXPECT_EQ(error.text, kSocketTimedOutText);
  // The bound lies below the 300 ms asked for, since a timer may fire slightly early.
  EXPECT_GE(clock.elapsed(), 250);

  // The timer can fire only because ConnectSecure handles events while it waits. The same socket
  // is used again after its time-out.
  QTimer::singleShot(100, [&] { socket.Cancel(); });
  clock.restart();
  EXPECT_FALSE(socket.ConnectSecure(kSecureHost, server.port(), kLongMs, &error));
  EXPECT_EQ(error.text, kSocketCancelledText);
  // Far below kLongMs, so it was the cancel that ended the wait.
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_FALSE(socket.Connected());
}

}  // namespace
}  // namespace vok::platform
