#pragma once

#include <string>
#include <string_view>

namespace vok::platform {

// The tokens of an HTTP field value (RFC 9110, section 5.6). Its blanks
// (space and tab) and its letter case are ASCII's (platform/ascii.h):
// IsLineBlank, TrimLineBlanks, AsciiLower.

// A byte of a token: letters, digits and !#$%&'*+-.^_`|~.
bool IsTokenByte(char c);
// At least one byte, every one a token byte.
bool IsToken(std::string_view text);

}  // namespace vok::platform
