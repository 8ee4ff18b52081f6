#pragma once

#include <string>
#include <string_view>

namespace vok::platform {

// bytes for a one-line log: every control byte (below 0x20,
// and 0x7F) is written as \xHH with two upper-case hex digits, so that a
// hostile text can neither move the cursor, recolour or retitle the
// terminal nor split its line. Every other byte, the backslash included,
// stays as it is.
std::string EscapeControlBytes(std::string_view bytes);

// bytes for a terminal: what EscapeControlBytes escapes, and besides every
// byte that is not part of well-formed UTF-8 (a lone 0x9B is a control
// sequence introducer to a terminal that reads 8-bit controls), the C1
// controls U+0080 to U+009F written in UTF-8, and the bidirectional
// embeddings, overrides and isolates (U+202A to U+202E, U+2066 to U+2069),
// which would make the terminal show a text in an order it does not have.
// Each byte of what is escaped is written \xHH. The result is well-formed
// UTF-8 without a control character.
std::string EscapeForTerminal(std::string_view bytes);

}  // namespace vok::platform
