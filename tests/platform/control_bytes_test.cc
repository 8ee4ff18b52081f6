#include "platform/control_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/display_width.h"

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

TEST(BytesWithinColumns, CountsColumnsOfWholeCharacters) {
  const struct {
    std::string text;
    std::size_t columns;
    std::size_t bytes;
  } cases[] = {
      {"abcdef", 4, 4},
      {"abc", 10, 3},
      // Two columns each: a wide character that does not fit whole is left out.
      {"\xe6\xa4\x9c\xe7\xb4\xa2x", 3, 3},
      {"\xe6\xa4\x9c\xe7\xb4\xa2x", 4, 6},
      {"\xef\xbc\xa1"
       "b",
       1, 0},
      // A combining mark takes none and stays with its letter.
      {"e\xcc\x81x", 1, 3},
      {"", 5, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(BytesWithinColumns(c.text, c.columns), c.bytes) << c.text;
}

}  // namespace
}  // namespace vok::platform
