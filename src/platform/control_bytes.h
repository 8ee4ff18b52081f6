#pragma once

#include <string>
#include <string_view>

namespace vok::platform {

// bytes for a terminal or a one-line log: every control byte (below 0x20,
// and 0x7F) is written as \xHH with two upper-case hex digits, so that a
// hostile text can neither move the cursor, recolour or retitle the
// terminal nor split its line. Every other byte, the backslash included,
// stays as it is.
std::string EscapeControlBytes(std::string_view bytes);

}  // namespace vok::platform
