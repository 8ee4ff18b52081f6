/*
 * Compares EscapeControlBytes with a table of inputs and expected texts, where control bytes
 * become a backslash, an x and two uppercase hex digits.
 */
#include "platform/control_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace vok::platform {
namespace {

TEST(EscapeControlBytes, WritesEveryControlByteAsTwoHexDigits) {
  // The entry with a zero byte gives its length, as a plain literal would end there.
  const std::pair<std::string, std::string> cases[] = {
      {"GET /a.htm HTTP/1.0", "GET /a.htm HTTP/1.0"},
      {"\x1b]0;owned\x07", "\\x1B]0;owned\\x07"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"one\r\ntwo\ttab\bback", "one\\x0D\\x0Atwo\\x09tab\\x08back"},
      {"del\x7f", "del\\x7F"},
      // Bytes past ASCII and the backslash itself pass unchanged.
      {"caf\xc3\xa9 \xff \\x41", "caf\xc3\xa9 \xff \\x41"},
  };
  for (const auto& [bytes, escaped] : cases) EXPECT_EQ(EscapeControlBytes(bytes), escaped);
}

}  // namespace
}  // namespace vok::platform
