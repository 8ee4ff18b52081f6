#pragma once

#include <cstddef>
#include <string_view>

namespace vok::platform {

// One character read from the front of a text in UTF-8.
struct Utf8Char {
  char32_t code = 0;       // its code point
  std::size_t length = 0;  // its bytes; 0 when the text does not begin with one
};

// The character that bytes begin with, when they begin with a well-formed
// UTF-8 sequence (RFC 3629: the shortest form, no surrogate, nothing past
// U+10FFFF); otherwise one with length 0.
Utf8Char DecodeUtf8(std::string_view bytes);

}  // namespace vok::platform
