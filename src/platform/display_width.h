#pragma once

#include <cstddef>
#include <string_view>

namespace vok::platform {

// The columns a character takes on a terminal: 2 for the wide characters of
// East Asian scripts, 0 for combining marks, 1 for the others. The C
// library's wcwidth answers, under a UTF-8 locale whatever the program's
// own locale is; where the system has no UTF-8 locale, a table of the wide
// ranges does.
int CharacterColumns(char32_t code);

// How many bytes at the front of text, a text in well-formed UTF-8 without
// control characters (as EscapeForTerminal writes it), fill at most columns
// columns of a terminal: a cut there never falls inside a character, nor
// before a combining mark that belongs to the last character kept.
std::size_t BytesWithinColumns(std::string_view text, std::size_t columns);

}  // namespace vok::platform
