#pragma once

#include <string>

namespace vok::platform {

// Appends byte as two upper-case hex digits, the form of both the %XX of an
// encoded address and the \xHH of an escaped control byte.
inline void AppendHexDigits(unsigned char byte, std::string* out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out->push_back(kHex[byte >> 4]);
  out->push_back(kHex[byte & 0xF]);
}

}  // namespace vok::platform
