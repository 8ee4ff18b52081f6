#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vok::platform {

// The byte rules of the protocols and file formats the program reads: letter
// case, digits and blanks of ASCII alone. None of them depends on the C
// locale, which a Qt application takes from the user (where a Turkish one
// lowers "I" to a dotless i and a Latin-1 one lowers bytes from 0xC0 up);
// every other byte is left as it is.

// 'A' to 'Z' as 'a' to 'z'.
constexpr char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// 'a' to 'z' as 'A' to 'Z'.
constexpr char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// text with every ASCII letter in lower case.
std::string AsciiLower(std::string_view text);

// Whether a and b are the same text but for the letter case of ASCII letters.
bool EqualsNoCase(std::string_view a, std::string_view b);

// Whether text begins with prefix, letter case aside.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// Where what first occurs in text from `from` on, letter case aside; npos
// when it does not.
std::size_t FindNoCase(std::string_view text, std::string_view what, std::size_t from = 0);

// '0' to '9'.
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 'a' to 'z' and 'A' to 'Z'.
constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// An ASCII letter or a digit.
constexpr bool IsAsciiLetterOrDigit(char c) { return IsAsciiLetter(c) || IsDigit(c); }

// A digit of a hexadecimal number: '0' to '9', 'a' to 'f', 'A' to 'F'.
constexpr bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether text is one or more decimal digits and nothing else.
bool AllDigits(std::string_view text);

// The blanks inside a line: space and tab. They pad the fields of a header
// line and the keys and values of a settings line.
constexpr bool IsLineBlank(char c) { return c == ' ' || c == '\t'; }

// White space as markup and lists read it: space, tab, CR and LF, so that a
// value may be folded over several lines.
constexpr bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A control byte: below 0x20, and 0x7F. None stands in a name a user gives
// or in a line of the log as it is.
constexpr bool IsControlByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// A byte that cannot stand in a host name or an address as it is: a control
// byte or a space. One would end the address in a request line or a list of
// links, or make a request of another shape.
constexpr bool IsControlOrSpace(char c) { return c == ' ' || IsControlByte(c); }

// White space as HTML and CSS define it: space, tab, LF, form feed and CR.
constexpr bool IsHtmlSpace(char c) { return IsWhiteSpace(c) || c == '\f'; }

// text without the line blanks at its ends.
std::string_view TrimLineBlanks(std::string_view text);

// text without the white space at its ends.
std::string_view TrimWhiteSpace(std::string_view text);

}  // namespace vok::platform
