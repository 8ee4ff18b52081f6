#pragma once

#include <string>
#include <string_view>

namespace vok::platform {

// The small pieces of text every reader of an HTTP field value needs
// (RFC 9110, section 5.6): blanks, tokens, letter case.

// A blank between the parts of a field value: space or horizontal tab.
inline bool IsFieldBlank(char c) { return c == ' ' || c == '\t'; }

// text without the blanks at either end.
std::string_view TrimBlanks(std::string_view text);

// text with the ASCII capitals lowered and every other byte as it is.
std::string LowerAscii(std::string_view text);

// A byte of a token: letters, digits and !#$%&'*+-.^_`|~.
bool IsTokenByte(char c);
// At least one byte, every one a token byte.
bool IsToken(std::string_view text);

}  // namespace vok::platform
