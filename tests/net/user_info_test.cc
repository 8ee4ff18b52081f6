#include "net/user_info.h"

#include <gtest/gtest.h>

#include <string>

namespace vok::net {
namespace {

TEST(RedactUserInfo, TakesTheUserInfoOutOfAnHttpAddress) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://user:secret@host.test/x", "http://host.test/x"},
      {"https://user@host.test", "https://host.test"},
      {"HTTP://u:p@host.test:8080/", "HTTP://host.test:8080/"},
      {"hTtPs://:p@host.test/", "hTtPs://host.test/"},
      // The last "@" of the host part ends the user-info.
      {"http://a@b:c@host.test/", "http://host.test/"},
      // Browsers take backslashes and any number of slashes here.
      {"http:\\\\u:p@host.test\\x", "http:\\\\host.test\\x"},
      {"http:///u:p@host.test/", "http:///host.test/"},
      {"http:u:p@host.test/", "http:host.test/"},
      // An "@" after the host part is the path's, the query's or the fragment's.
      {"http://host.test/a@b", "http://host.test/a@b"},
      {"http://host.test?mail=a@b", "http://host.test?mail=a@b"},
      {"http://host.test#a@b", "http://host.test#a@b"},
      {"http://host.test\\a@b", "http://host.test\\a@b"},
      // Other schemes and texts stay as they are.
      {"ftp://u:p@host.test/", "ftp://u:p@host.test/"},
      {"mailto:a@b.test", "mailto:a@b.test"},
      {"httpx://u:p@host.test/", "httpx://u:p@host.test/"},
      {"user@host.test", "user@host.test"},
      {"", ""},
  };
  for (const auto& [link, expected] : cases) {
    EXPECT_EQ(RedactUserInfo(link), expected) << link;
    EXPECT_EQ(HasUserInfo(link), link != expected) << link;
  }
}

}  // namespace
}  // namespace vok::net
