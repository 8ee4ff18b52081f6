#include "net/ip_address.h"

#include <gtest/gtest.h>

#include <string>

namespace vok::net {
namespace {

TEST(ReadIpAddress, ReadsLiteralsAndNothingElse) {
  for (const char* text : {"127.0.0.1", "::1", "fe80::1", "::ffff:10.0.0.1", "2001:db8::7"})
    EXPECT_TRUE(ReadIpAddress(text).has_value()) << text;
  for (const char* text :
       {"", "localhost", "1.2.3", "127.0.0.1 ", "[::1]", "fe80::1%lo", "1::2::3"})
    EXPECT_FALSE(ReadIpAddress(text).has_value()) << text;
  EXPECT_EQ(ReadIpAddress("10.0.0.1")->bytes, ReadIpAddress("::ffff:10.0.0.1")->bytes);
  EXPECT_TRUE(ReadIpAddress("::ffff:10.0.0.1")->v4);
  EXPECT_FALSE(ReadIpAddress("::1")->v4);
}

TEST(ReadAddressRange, TakesCidrFormWithinTheFamilysLength) {
  for (const char* text :
       {"127.0.0.0/8", "0.0.0.0/0", "10.0.0.1/32", "::/0", "fe80::/10", "::1/128"})
    EXPECT_TRUE(ReadAddressRange(text).has_value()) << text;
  for (const char* text : {"127.0.0.0", "127.0.0.0/33", "::/129", "10.0.0.0/", "10.0.0.0/-1",
                           "10.0.0.0/8x", "name/8", "/8"})
    EXPECT_FALSE(ReadAddressRange(text).has_value()) << text;
}

TEST(ScopeOf, PlacesEachAddressWhereItLies) {
  const std::pair<std::string, AddressScope> cases[] = {
      {"127.0.0.1", AddressScope::kLoopback},
      {"127.9.9.9", AddressScope::kLoopback},
      {"::1", AddressScope::kLoopback},
      {"0.0.0.0", AddressScope::kLoopback},
      {"::", AddressScope::kLoopback},
      {"::ffff:127.0.0.1", AddressScope::kLoopback},
      {"10.0.0.1", AddressScope::kPrivate},
      {"172.16.0.1", AddressScope::kPrivate},
      {"172.31.255.255", AddressScope::kPrivate},
      {"192.168.1.1", AddressScope::kPrivate},
      {"100.64.0.1", AddressScope::kPrivate},
      {"fd00::1", AddressScope::kPrivate},
      {"169.254.169.254", AddressScope::kLinkLocal},
      {"fe80::1", AddressScope::kLinkLocal},
      {"172.32.0.1", AddressScope::kPublic},
      {"192.0.2.1", AddressScope::kPublic},
      {"8.8.8.8", AddressScope::kPublic},
      {"2001:db8::1", AddressScope::kPublic},
  };
  for (const auto& [text, scope] : cases) EXPECT_EQ(ScopeOf(*ReadIpAddress(text)), scope) << text;
}

}  // namespace
}  // namespace vok::net
