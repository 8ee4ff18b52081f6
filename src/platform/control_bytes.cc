/*
 * Escapes control bytes in one pass, copying the others through.
 */
#include "platform/control_bytes.h"

#include "platform/hex_digits.h"

namespace vok::platform {

std::string EscapeControlBytes(std::string_view bytes) {
  std::string escaped;
  escaped.reserve(bytes.size());
  for (const char c : bytes) {
    // Where char is signed, 0xE9 would be negative and wrongly pass for a byte below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      escaped += c;
      continue;
    }
    escaped += "\\x";
    AppendHexDigits(byte, &escaped);
  }
  return escaped;
}

}  // namespace vok::platform
