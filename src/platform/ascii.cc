#include "platform/ascii.h"

#include <algorithm>

namespace vok::platform {
namespace {

bool SameNoCase(char a, char b) { return AsciiLower(a) == AsciiLower(b); }

template <typename IsBlank>
std::string_view Trim(std::string_view text, IsBlank is_blank) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameNoCase);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::size_t FindNoCase(std::string_view text, std::string_view what, std::size_t from) {
  if (from > text.size()) return std::string_view::npos;
  const auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                              what.begin(), what.end(), SameNoCase);
  if (it == text.end() && !what.empty()) return std::string_view::npos;
  return static_cast<std::size_t>(it - text.begin());
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

std::string_view TrimLineBlanks(std::string_view text) { return Trim(text, IsLineBlank); }

std::string_view TrimWhiteSpace(std::string_view text) { return Trim(text, IsWhiteSpace); }

}  // namespace vok::platform
