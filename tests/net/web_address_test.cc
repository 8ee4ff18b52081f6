#include "net/web_address.h"

#include <gtest/gtest.h>

#include <string>

namespace vok::net {
namespace {

TEST(ParseWebAddress, TakesAnAddressApart) {
  struct Case {
    std::string url;
    bool tls;
    std::string host;
    int port;
    std::string target;
  };
  const Case cases[] = {
      {"http://site.test/a/b.htm?x=1", false, "site.test", 0, "/a/b.htm?x=1"},
      {"https://site.test", true, "site.test", 0, "/"},
      {"HTTPS://Site.test:8443?q=1#top", true, "Site.test", 8443, "/?q=1"},
      {"http://[::1]:8080/x#frag", false, "::1", 8080, "/x"},
      {"https://user:secret@site.test/x", true, "site.test", 0, "/x"},
      {"http://site.test#only", false, "site.test", 0, "/"},
      // An IPv6 address without brackets names no port of its own.
      {"http://fe80::1/x", false, "fe80::1", 0, "/x"},
  };
  for (const auto& c : cases) {
    WebAddress address;
    platform::ErrorRecord error;
    ASSERT_TRUE(ParseWebAddress(c.url, &address, &error)) << c.url << ": " << error.text;
    EXPECT_EQ(address.tls, c.tls) << c.url;
    EXPECT_EQ(address.host, c.host) << c.url;
    EXPECT_EQ(address.port, c.port) << c.url;
    EXPECT_EQ(address.target, c.target) << c.url;
  }
}

TEST(ParseWebAddress, RefusesWhatItCannotFetchWithTheReason) {
  const std::pair<std::string, std::string> cases[] = {
      {"ftp://site.test/x", "The address \"ftp://site.test/x\" is not an http:// or https:// one"},
      {"https:///x", "The link names no host"},
      {"https://site.test:99999/",
       "The port \"99999\" in the link is not a number from 1 to 65535"},
      {"http://site.test:25/", "Port 25 is kept for smtp: browsers never fetch from it"},
      {"http://a b.test\x0b/x", "The host \"a b.test\x0b\" in the link is not well formed"},
      {"http://site.test:80:81/", "The host \"site.test:80:81\" in the link is not well formed"},
      {"http://[fe80::1%25lo]/", "An IPv6 zone in a link is not supported: \"[fe80::1%25lo]\""},
  };
  for (const auto& [url, reason] : cases) {
    WebAddress address;
    platform::ErrorRecord error;
    EXPECT_FALSE(ParseWebAddress(url, &address, &error)) << url;
    EXPECT_EQ(error.text, reason) << url;
  }
}

TEST(WebAddressText, LeavesOutTheSchemesOwnPort) {
  EXPECT_EQ(WebAddressText({true, "site.test", 443, "/x"}), "https://site.test/x");
  EXPECT_EQ(WebAddressText({true, "site.test", 80, "/x"}), "https://site.test:80/x");
  EXPECT_EQ(WebAddressText({false, "::1", 8080, "/"}), "http://[::1]:8080/");
  EXPECT_EQ(HostAndPort("site.test", 0, false), "site.test");
  EXPECT_EQ(HostAndPort("site.test", 8080, false), "site.test:8080");
}

// The examples of RFC 3986, section 5.4, over an http base, and what
// browsers do around them.
TEST(ResolveReference, ResolvesAsABrowserDoes) {
  const std::string base = "http://a.test/b/c/d;p?q";
  const std::pair<std::string, std::string> cases[] = {
      {"g", "http://a.test/b/c/g"},
      {"./g", "http://a.test/b/c/g"},
      {"g/", "http://a.test/b/c/g/"},
      {"/g", "http://a.test/g"},
      {"//g.test", "http://g.test/"},
      {"//g.test/x?y", "http://g.test/x?y"},
      {"?y", "http://a.test/b/c/d;p?y"},
      {"g?y", "http://a.test/b/c/g?y"},
      {"#s", "http://a.test/b/c/d;p?q"},
      {"g#s", "http://a.test/b/c/g"},
      {"", "http://a.test/b/c/d;p?q"},
      {".", "http://a.test/b/c/"},
      {"..", "http://a.test/b/"},
      {"../g", "http://a.test/b/g"},
      {"../../../g", "http://a.test/g"},
      {"/./g", "http://a.test/g"},
      {"g/../h", "http://a.test/b/c/h"},
      {"http:g", "http://a.test/b/c/g"},
      {"https:g.test/x", "https://g.test/x"},
      {"HTTPS://G.test/X", "https://G.test/X"},
      {"https://g.test", "https://g.test/"},
      {"  /g\t?x\n ", "http://a.test/g?x"},
  };
  for (const auto& [reference, expected] : cases) {
    EXPECT_EQ(ResolveReference(base, reference).value_or("(none)"), expected) << reference;
  }
  EXPECT_EQ(ResolveReference("https://a.test", "x").value_or("(none)"), "https://a.test/x");
}

TEST(ResolveReference, GivesNoneForAnotherScheme) {
  for (const char* reference : {"mailto:a@b.test", "javascript:alert(1)", "ftp://f.test/x"}) {
    EXPECT_FALSE(ResolveReference("http://a.test/", reference)) << reference;
  }
  EXPECT_FALSE(ResolveReference("ftp://a.test/", "x"));
  EXPECT_FALSE(ResolveReference("/no/host", "x"));
}

TEST(EncodeRequestPath, EncodesWhatCannotStandInARequestLine) {
  EXPECT_EQ(EncodeRequestPath("/a b/\"c\"?d=<e>&f=%41`"), "/a%20b/%22c%22?d=%3Ce%3E&f=%41%60");
  EXPECT_EQ(EncodeRequestPath(std::string("/\x01\x7f\xe9", 4)), "/%01%7F%E9");
  EXPECT_EQ(EncodeRequestPath("/plain/path.htm?x=1&y=~z"), "/plain/path.htm?x=1&y=~z");
}

}  // namespace
}  // namespace vok::net
