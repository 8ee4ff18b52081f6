#include "platform/display_width.h"

#include <locale.h>

#include <cwchar>

#include "platform/utf8.h"

namespace vok::platform {
namespace {

// The wide ranges of East Asian scripts and pictographs, for a system
// without a UTF-8 locale.
constexpr struct {
  char32_t first;
  char32_t last;
} kWideRanges[] = {
    {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
    {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

int TableColumns(char32_t code) {
  for (const auto& range : kWideRanges) {
    if (code >= range.first && code <= range.last) return 2;
  }
  return 1;
}

// A UTF-8 locale of the C library's, made once; null when there is none.
locale_t Utf8Locale() {
  static const locale_t locale = [] {
    locale_t made = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (made == static_cast<locale_t>(0))
      made = ::newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(0));
    return made;
  }();
  return locale;
}

}  // namespace

int CharacterColumns(char32_t code) {
  if (code < 0x7F) return 1;
  const locale_t utf8 = Utf8Locale();
  if (utf8 == static_cast<locale_t>(0)) return TableColumns(code);
  const locale_t before = ::uselocale(utf8);
  const int columns = ::wcwidth(static_cast<wchar_t>(code));
  ::uselocale(before);
  // A character the library does not know is counted as one column: the
  // line may then come out short, never too long.
  return columns < 0 ? 1 : columns;
}

std::size_t BytesWithinColumns(std::string_view text, std::size_t columns) {
  std::size_t used = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const Utf8Char c = DecodeUtf8(text.substr(at));
    const std::size_t length = c.length > 0 ? c.length : 1;
    const auto width = static_cast<std::size_t>(c.length > 0 ? CharacterColumns(c.code) : 1);
    if (used + width > columns) break;
    used += width;
    at += length;
  }
  return at;
}

}  // namespace vok::platform
