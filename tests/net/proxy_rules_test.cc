#include "net/proxy_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/tunnel.h"
#include "support/scoped_turkish_ctype.h"

namespace vok::net {
namespace {

TEST(ParseProxyServer, ReadsTheFormsTheSettingsAndTheEnvironmentWrite) {
  struct Case {
    std::string text;
    std::string host;
    int port;
  };
  const Case cases[] = {
      {"proxy.test:3128", "proxy.test", 3128},
      {"http://proxy.test:8080/", "proxy.test", 8080},
      {"HTTP://proxy.test", "proxy.test", 1080},
      {"  127.0.0.1:3128 ", "127.0.0.1", 3128},
      {"[::1]:3128", "::1", 3128},
      {"http://[::1]/", "::1", 1080},
      // As every host part is read: a bare IPv6 address names no port.
      {"fe80::1", "fe80::1", 1080},
  };
  for (const auto& c : cases) {
    ProxyServer proxy;
    std::string error;
    ASSERT_TRUE(ParseProxyServer(c.text, &proxy, &error)) << c.text << ": " << error;
    EXPECT_EQ(proxy.host, c.host) << c.text;
    EXPECT_EQ(proxy.port, c.port) << c.text;
  }
  ProxyServer none{"old", 1};
  std::string error;
  ASSERT_TRUE(ParseProxyServer("", &none, &error));
  EXPECT_TRUE(none.empty());
}

TEST(ParseProxyServer, RefusesWhatItCannotUseWithTheReason) {
  const std::pair<std::string, std::string> cases[] = {
      {"proxy.test:0", "The proxy \"proxy.test:0\" has no port from 1 to 65535"},
      {"proxy.test:http", "The proxy \"proxy.test:http\" has no port from 1 to 65535"},
      {":3128", "The proxy \":3128\" names no host"},
      {"a b:18128", "The proxy \"a b:18128\" names no host that can be reached: \"a b\""},
      {"http://a\tb/", "The proxy \"http://a\tb/\" names no host that can be reached: \"a\tb\""},
      {"fe80::1%eth0",
       "The proxy \"fe80::1%eth0\" names no host that can be reached: "
       "\"fe80::1%eth0\""},
      {"garbage::::", "The proxy \"garbage::::\" is not HOST:PORT"},
      {"[::1:3128", "The proxy \"[::1:3128\" is not HOST:PORT"},
      {"socks5://proxy.test:1080",
       "The proxy \"socks5://proxy.test:1080\" is not an HTTP proxy; give it as HOST:PORT or "
       "http://HOST:PORT"},
      {"http://me:secret@proxy.test:3128",
       "The proxy \"http://me:secret@proxy.test:3128\" names a user: a proxy that asks for a "
       "password is not supported"},
  };
  for (const auto& [text, reason] : cases) {
    ProxyServer proxy;
    std::string error;
    EXPECT_FALSE(ParseProxyServer(text, &proxy, &error)) << text;
    EXPECT_EQ(error, reason);
  }
}

TEST(BypassesProxy, MatchesHostsAndTheirDomainsAsCurlDoes) {
  const std::vector<std::string> no_proxy =
      ParseNoProxy("localhost, .Internal.test,*.corp.test example.test,127.0.0.1,[::1]");
  EXPECT_EQ(no_proxy, (std::vector<std::string>{"localhost", ".internal.test", ".corp.test",
                                                "example.test", "127.0.0.1", "::1"}));
  const std::pair<std::string, bool> cases[] = {
      {"localhost", true},     {"LOCALHOST.", true},        {"a.internal.test", true},
      {"internal.test", true}, {"xinternal.test", false},   {"www.corp.test", true},
      {"example.test", true},  {"sub.example.test", true},  {"badexample.test", false},
      {"127.0.0.1", true},     {"127.0.0.2", false},        {"::1", true},
      {"0:0::1", true},        {"search.elsewhere", false},
  };
  for (const auto& [host, bypasses] : cases)
    EXPECT_EQ(BypassesProxy(no_proxy, host, 80), bypasses) << host;
  EXPECT_TRUE(BypassesProxy(ParseNoProxy("*"), "anything.test", 80));
  EXPECT_FALSE(BypassesProxy(ParseNoProxy(""), "anything.test", 80));
}

TEST(BypassesProxy, TakesAddressRangesAndHonoursAPortInAnEntry) {
  const std::vector<std::string> no_proxy =
      ParseNoProxy("127.0.0.0/8 localhost:8443, [::1]:8080,FD00::/8,10.1.0.0/16 bad/99 x:y");
  EXPECT_EQ(no_proxy, (std::vector<std::string>{"127.0.0.0/8", "localhost:8443", "[::1]:8080",
                                                "fd00::/8", "10.1.0.0/16", "bad/99", "x:y"}));
  const struct {
    std::string host;
    int port;
    bool bypasses;
  } cases[] = {
      {"127.0.0.1", 80, true},
      {"127.255.1.2", 443, true},
      {"128.0.0.1", 80, false},
      {"::ffff:127.0.0.9", 80, true},
      {"localhost", 8443, true},
      {"localhost", 443, false},
      {"LocalHost.", 8443, true},
      {"::1", 8080, true},
      {"::1", 80, false},
      {"fd12::5", 80, true},
      {"fe80::1", 80, false},
      {"10.1.200.3", 80, true},
      {"10.2.0.1", 80, false},
      // A range holds addresses, not the names that may resolve to them.
      {"ten.test", 80, false},
      {"bad", 80, false},
      {"x", 80, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BypassesProxy(no_proxy, c.host, c.port), c.bypasses) << c.host << ":" << c.port;
  EXPECT_TRUE(BypassesProxy(ParseNoProxy("0.0.0.0/0"), "192.0.2.1", 80));
  EXPECT_FALSE(BypassesProxy(ParseNoProxy("0.0.0.0/0"), "2001:db8::1", 80));
}

// Host names compare in ASCII letter case whatever the user's locale.
TEST(BypassesProxy, MatchesCapitalsUnderATurkishLocale) {
  const testing::ScopedTurkishCType turkish;
  if (!turkish.active()) GTEST_SKIP() << "localedef could not build tr_TR.ISO-8859-9";
  EXPECT_EQ(ParseNoProxy("WIKI.TEST"), std::vector<std::string>{"wiki.test"});
  EXPECT_TRUE(BypassesProxy(ParseNoProxy("wiki.test"), "WIKI.TEST", 80));
}

TEST(TunnelGranted, TakesA2xxStatusOnly) {
  const std::pair<std::string, bool> cases[] = {
      {"HTTP/1.1 200 Connection established\r\n\r\n", true},
      {"HTTP/1.0 200 Connection established\nProxy-agent: x\n\n", true},
      {"HTTP/1.0 200 OK\r\nProxy-agent: x\r\n\r\n", true},
      {"HTTP/1.1 204\r\n\r\n", true},
      {"HTTP/1.1 403 Forbidden\r\n\r\n", false},
      {"HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", false},
      {"HTTP/1.1 2000 Odd\r\n\r\n", false},
      {"SSH-2.0-OpenSSH\r\n\r\n", false},
      {"", false},
  };
  for (const auto& [head, granted] : cases) {
    std::string status_line;
    EXPECT_EQ(TunnelGranted(head, &status_line), granted) << head;
    EXPECT_EQ(status_line, head.substr(0, head.find_first_of("\r\n")));
  }
  EXPECT_EQ(TunnelRequest("secure.test", 443),
            "CONNECT secure.test:443 HTTP/1.1\r\nHost: secure.test:443\r\n\r\n");
  EXPECT_EQ(TunnelRequest("::1", 8443), "CONNECT [::1]:8443 HTTP/1.1\r\nHost: [::1]:8443\r\n\r\n");
}

}  // namespace
}  // namespace vok::net
