#include "platform/field_text.h"

#include <cstring>

#include "platform/ascii.h"

namespace vok::platform {

bool IsTokenByte(char c) {
  if (IsAsciiLetterOrDigit(c)) return true;
  return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool IsToken(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!IsTokenByte(c)) return false;
  }
  return true;
}

}  // namespace vok::platform
