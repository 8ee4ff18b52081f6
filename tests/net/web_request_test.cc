#include "net/web_request.h"

#include <gtest/gtest.h>

#include <string>

#include "net/browser_headers.h"

namespace vok::net {
namespace {

using platform::kConfiguredPort;

TEST(RequestText, FormsClassicModernAndProxiedRequests) {
  const std::string ua =
      std::string("\r\nUser-Agent: Vok/") + VOK_VERSION + "\r\n" + std::string(kBrowserHeaderLines);
  struct Case {
    RequestTarget target;
    bool modern;
    bool proxied;
    std::string text;
  };
  const Case cases[] = {
      // The request line alone, the path as the link gives it.
      {{false, "site.test", kConfiguredPort, "/a b?x#f"}, false, false, "GET /a b?x#f HTTP/1.0"},
      {{false, "site.test", kConfiguredPort, "/a\r\nX: y"}, false, false, "GET /aX: y HTTP/1.0"},
      // Through a proxy the whole address; an absolute reference stays.
      {{false, "site.test", kConfiguredPort, "/p"},
       false,
       true,
       "GET http://site.test:8080/p HTTP/1.0"},
      {{false, "site.test", 80, "next?p=2"}, false, true, "GET http://site.test/next?p=2 HTTP/1.0"},
      {{false, "site.test", 80, "http://other.test/x"},
       false,
       true,
       "GET http://other.test/x HTTP/1.0"},
      // Modern: Host and User-Agent, the path's blanks and controls encoded.
      {{false, "site.test", 80, "/a b\r\n"},
       true,
       false,
       "GET /a%20b%0D%0A HTTP/1.0\r\nHost: site.test" + ua},
      {{false, "site.test", kConfiguredPort, "/"},
       true,
       true,
       "GET http://site.test:8080/ HTTP/1.0\r\nHost: site.test:8080" + ua},
      {{true, "secure.test", kConfiguredPort, "/s?q=1"},
       true,
       false,
       "GET /s?q=1 HTTP/1.0\r\nHost: secure.test" + ua},
      // TLS goes through a tunnel, never with an absolute address.
      {{true, "secure.test", 8443, "/s"},
       true,
       true,
       "GET /s HTTP/1.0\r\nHost: secure.test:8443" + ua},
      {{false, "::1", 8081, "/"}, true, false, "GET / HTTP/1.0\r\nHost: [::1]:8081" + ua},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RequestText(c.target, c.modern, c.proxied, 8080), c.text) << c.text;
  }
}

TEST(TargetOfAddress, TakesTheSchemesPortWhenTheAddressNamesNone) {
  RequestTarget target;
  platform::ErrorRecord error;
  ASSERT_TRUE(TargetOfAddress("https://secure.test/s#top", &target, &error)) << error.text;
  EXPECT_TRUE(target.tls);
  EXPECT_EQ(target.port, kConfiguredPort);
  EXPECT_EQ(TargetPort(target, 8080), 443);
  EXPECT_EQ(TargetAddress(target, 8080), "https://secure.test/s");
  ASSERT_TRUE(TargetOfAddress("http://site.test/", &target, &error));
  EXPECT_EQ(TargetPort(target, 8080), 8080);
  EXPECT_EQ(TargetAddress(target, 8080), "http://site.test:8080/");
  EXPECT_FALSE(TargetOfAddress("ftp://site.test/", &target, &error));
}

}  // namespace
}  // namespace vok::net
