#include "platform/control_bytes.h"

#include "platform/ascii.h"
#include "platform/hex_digits.h"

namespace vok::platform {

std::string EscapeControlBytes(std::string_view bytes) {
  std::string escaped;
  escaped.reserve(bytes.size());
  for (const char c : bytes) {
    if (!IsControlByte(c)) {
      escaped += c;
      continue;
    }
    escaped += "\\x";
    AppendHexDigits(static_cast<unsigned char>(c), &escaped);
  }
  return escaped;
}

}  // namespace vok::platform
