#include "platform/control_bytes.h"

#include "platform/ascii.h"
#include "platform/hex_digits.h"
#include "platform/utf8.h"

namespace vok::platform {

namespace {

void AppendEscaped(std::string_view bytes, std::string* escaped) {
  for (const char c : bytes) {
    *escaped += "\\x";
    AppendHexDigits(static_cast<unsigned char>(c), escaped);
  }
}

bool IsControl(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::string EscapeControlBytes(std::string_view bytes) {
  std::string escaped;
  escaped.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (!IsControlByte(bytes[at]))
      escaped += bytes[at];
    else
      AppendEscaped(bytes.substr(at, 1), &escaped);
  }
  return escaped;
}

std::string EscapeForTerminal(std::string_view bytes) {
  std::string escaped;
  escaped.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const Utf8Char c = DecodeUtf8(bytes.substr(at));
    const std::size_t length = c.length > 0 ? c.length : 1;
    if (c.length == 0 || IsControl(c.code))
      AppendEscaped(bytes.substr(at, length), &escaped);
    else
      escaped.append(bytes.substr(at, length));
    at += length;
  }
  return escaped;
}

}  // namespace vok::platform
