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
      ParseNoProxy("localhost, .Internal.test,*.corp.test example.test:8080,127.0.0.1,[::1]");
  EXPECT_EQ(no_proxy, (std::vector<std::string>{"localhost", ".internal.test", ".corp.test",
                                                "example.test", "127.0.0.1", "::1"}));
  const std::pair<std::string, bool> cases[] = {
      {"localhost", true},         {"LOCALHOST.", true},       {"a.internal.test", true},
      {"internal.test", true},     {"xinternal.test", false},  {"www.corp.test", true},
      {"example.test", true},      {"sub.example.test", true}, {"badexample.test", false},
      {"127.0.0.1", true},         {"127.0.0.2", false},       {"::1", true},
      {"search.elsewhere", false},
  };
  for (const auto& [host, bypasses] : cases)
    EXPECT_EQ(BypassesProxy(no_proxy, host), bypasses) << host;
  EXPECT_TRUE(BypassesProxy(ParseNoProxy("*"), "anything.test"));
  EXPECT_FALSE(BypassesProxy(ParseNoProxy(""), "anything.test"));
}

// Host names compare in ASCII letter case whatever the user's locale.
TEST(BypassesProxy, MatchesCapitalsUnderATurkishLocale) {
  const testing::ScopedTurkishCType turkish;
  if (!turkish.active()) GTEST_SKIP() << "localedef could not build tr_TR.ISO-8859-9";
  EXPECT_EQ(ParseNoProxy("WIKI.TEST"), std::vector<std::string>{"wiki.test"});
  EXPECT_TRUE(BypassesProxy(ParseNoProxy("wiki.test"), "WIKI.TEST"));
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
