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

// The value of a hex digit in either case, 0 to 15; -1 for any other byte.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace vok::platform
