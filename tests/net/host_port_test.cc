#include "net/host_port.h"

#include <gtest/gtest.h>

#include <string>

namespace vok::net {
namespace {

TEST(SplitHostPort, TakesTheHostAndThePortALinkWrites) {
  struct Case {
    std::string host_part;
    std::string host;
    int port;
  };
  const Case cases[] = {
      {"site.test", "site.test", 0},
      {"site.test:8080", "site.test", 8080},
      {"site.test:", "site.test", 0},
      {"site.test:080", "site.test", 80},
      {"127.0.0.1:65535", "127.0.0.1", 65535},
      {"[::1]:8080", "::1", 8080},
      {"[::1]", "::1", 0},
      {"site.test:443", "site.test", 443},
      // Without brackets an IPv6 address is read whole and names no port.
      {"fe80::1", "fe80::1", 0},
      {"::ffff:127.0.0.1", "::ffff:127.0.0.1", 0},
  };
  for (const auto& [host_part, host, port] : cases) {
    HostPort where;
    platform::ErrorRecord error;
    ASSERT_TRUE(SplitHostPort(host_part, &where, &error)) << host_part << ": " << error.text;
    EXPECT_EQ(where.host, host) << host_part;
    EXPECT_EQ(where.port, port) << host_part;
  }
}

// Every refusal says why in words, so that the link's failure carries it.
TEST(SplitHostPort, RefusesWhatCannotBeReachedWithItsReason) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "The link names no host"},
      {":8080", "The link names no host"},
      {"[]:8080", "The link names no host"},
      {"site.test:0", "The port \"0\" in the link is not a number from 1 to 65535"},
      {"site.test:65536", "The port \"65536\" in the link is not a number from 1 to 65535"},
      {"site.test:99999999999",
       "The port \"99999999999\" in the link is not a number from 1 to 65535"},
      {"site.test:http", "The port \"http\" in the link is not a number from 1 to 65535"},
      {"site.test:+80", "The port \"+80\" in the link is not a number from 1 to 65535"},
      {"site.test:-1", "The port \"-1\" in the link is not a number from 1 to 65535"},
      {"site.test:8 0", "The port \"8 0\" in the link is not a number from 1 to 65535"},
      {"[::1", "The host \"[::1\" in the link is not well formed"},
      {"[::1]x", "The host \"[::1]x\" in the link is not well formed"},
      {"site.test:80:81", "The host \"site.test:80:81\" in the link is not well formed"},
      {"site.test:21", "Port 21 is kept for ftp: browsers never fetch from it"},
      {"site.test:22", "Port 22 is kept for ssh: browsers never fetch from it"},
      {"site.test:25", "Port 25 is kept for smtp: browsers never fetch from it"},
      {"site.test:110", "Port 110 is kept for pop3: browsers never fetch from it"},
      {"site.test:143", "Port 143 is kept for imap: browsers never fetch from it"},
      {"[::1]:6667", "Port 6667 is kept for ircu: browsers never fetch from it"},
      {"[fe80::1%25lo]", "An IPv6 zone in a link is not supported: \"[fe80::1%25lo]\""},
      {"[fe80::1%lo]:8080", "An IPv6 zone in a link is not supported: \"[fe80::1%lo]:8080\""},
      {"fe80::1%eth0", "An IPv6 zone in a link is not supported: \"fe80::1%eth0\""},
  };
  for (const auto& [host_part, reason] : cases) {
    HostPort where;
    platform::ErrorRecord error;
    EXPECT_FALSE(SplitHostPort(host_part, &where, &error)) << host_part;
    EXPECT_EQ(error.text, reason) << host_part;
  }
}

// Every reader of a host part (links, services, proxies, no_proxy lists)
// splits it by ReadHostPort: the same text names the same host everywhere.
TEST(ReadHostPort, OneTextOneHostForEveryReader) {
  const struct {
    std::string text;
    std::string host;
    std::string port;
  } cases[] = {
      {"fe80::1", "fe80::1", ""},    {"[fe80::1]:8080", "fe80::1", "8080"},
      {"name:3128", "name", "3128"}, {"name", "name", ""},
      {"[::1]", "::1", ""},          {"127.0.0.1:1", "127.0.0.1", "1"},
  };
  for (const auto& c : cases) {
    std::string_view host;
    std::string_view port;
    ASSERT_TRUE(ReadHostPort(c.text, &host, &port)) << c.text;
    EXPECT_EQ(host, c.host) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
  for (const char* bad : {"[::1", "[::1]8080", "x:y:z", "name:80:81"}) {
    std::string_view host = "untouched";
    std::string_view port;
    EXPECT_FALSE(ReadHostPort(bad, &host, &port)) << bad;
    EXPECT_EQ(host, "untouched");
  }
}

TEST(BadPortService, NamesTheServiceOfEveryRefusedPortAndNoOther) {
  const std::pair<int, const char*> refused[] = {
      {1, "tcpmux"}, {7, "echo"},     {53, "domain"},  {465, "submissions"}, {587, "submission"},
      {990, "ftps"}, {4190, "sieve"}, {6679, "osaut"}, {10080, "amanda"},
  };
  for (const auto& [port, service] : refused) EXPECT_EQ(BadPortService(port), service) << port;
  for (const int port : {0, 2, 80, 443, 8080, 8000, 3000, 6670, 10081, 65535})
    EXPECT_EQ(BadPortService(port), std::nullopt) << port;
}

}  // namespace
}  // namespace vok::net
