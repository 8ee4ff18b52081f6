#pragma once

#include <gumbo.h>

#include <string>
#include <string_view>

namespace vok::services {

// What a character reference that stands for a character beyond ASCII
// becomes in AttributeText.
enum class ReferencedCharacters {
  kUtf8,            // its UTF-8 bytes, as text such as a style attribute needs them
  kPercentEncoded,  // its UTF-8 bytes as %HH each, as an address needs them
};

// The value of attribute as a browser reads it: every character reference
// decoded by gumbo's tables (named ones, with or without ";" as the HTML
// rules allow in an attribute, and numeric ones), while the page's own bytes
// beyond ASCII stay the bytes they are, whatever the page's character set
// (the parser reads a page as UTF-8 and would turn a windows-1252 byte into
// U+FFFD). Empty for an attribute without a value.
std::string AttributeText(const GumboAttribute& attribute, ReferencedCharacters referenced);

// text as an address, the way a browser's address parser takes an href: C0
// controls and blanks cut off at both ends, every tab, CR and LF inside
// dropped, then every byte from 127 up, each control byte, blank, '"', '<'
// and '>' written as %HH. The page's own bytes beyond ASCII are so written
// as they are: as UTF-8 on a UTF-8 page.
std::string AddressText(std::string_view text);

// text with tab, CR and LF dropped and C0 controls and blanks cut off at
// both ends: the address a browser resolves, bytes otherwise unchanged.
std::string TrimmedAddress(std::string_view text);

}  // namespace vok::services
