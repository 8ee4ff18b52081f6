// Feeds arbitrary texts to the INI line reader and writer. The reader never
// faults, its lines cover the text without a gap (a byte order mark
// aside), and what it cuts out holds no line end and no blank at either
// end. Setting a key (one the text has, or one of a section it may lack)
// gives a text that reads the new value back and keeps every other line as
// it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "config/ini_text.h"
#include "platform/ascii.h"

namespace {

using vok::config::IniLine;

bool Clean(std::string_view text) {
  return text.find_first_of("\r\n") == std::string_view::npos &&
         vok::platform::TrimLineBlanks(text) == text;
}

void CheckLines(std::string_view text, const std::vector<IniLine>& lines) {
  std::size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  for (const IniLine& line : lines) {
    if (line.begin != at || line.end < line.begin || line.next < line.end) std::abort();
    at = line.next;
    if (!Clean(line.text) || !Clean(line.section) || !Clean(line.key) || !Clean(line.value))
      std::abort();
    if (line.kind == IniLine::Kind::kValue &&
        text.substr(line.value_begin, line.value_end - line.value_begin) != line.value)
      std::abort();
  }
  if (at != text.size()) std::abort();
}

// The lines that do not give section or key, as (section, kind, text).
std::vector<std::tuple<std::string_view, IniLine::Kind, std::string_view>> Others(
    const std::vector<IniLine>& lines, std::string_view section, std::string_view key) {
  std::vector<std::tuple<std::string_view, IniLine::Kind, std::string_view>> others;
  for (const IniLine& line : lines) {
    if (line.kind == IniLine::Kind::kBlank) continue;
    if (line.section == section && (line.kind == IniLine::Kind::kSection ||
                                    (line.kind == IniLine::Kind::kValue && line.key == key)))
      continue;
    others.emplace_back(line.section, line.kind, line.text);
  }
  return others;
}

void CheckSet(std::string_view text, const std::vector<IniLine>& lines, std::string_view section,
              std::string_view key, std::string_view value) {
  const std::optional<std::string> result = vok::config::SetIniValue(text, section, key, value);
  if (!result) {
    // Only what cannot be written on a line of its own is refused.
    if (Clean(section) && Clean(key) && Clean(value) && !section.empty() && !key.empty() &&
        key.find('=') == std::string_view::npos && key.find_first_of(";#[") != 0)
      std::abort();
    return;
  }
  const std::vector<IniLine> after = vok::config::ReadIniLines(*result);
  CheckLines(*result, after);
  bool found = false;
  for (const IniLine& line : after) {
    if (line.kind == IniLine::Kind::kValue && line.section == section && line.key == key) {
      if (line.value != value) std::abort();
      found = true;
      break;
    }
  }
  if (!found || Others(after, section, key) != Others(lines, section, key)) std::abort();
  // No blank line is lost, and all that is gone of the text lies in one
  // line: the old value.
  const auto blanks = [](const std::vector<IniLine>& of) {
    std::size_t count = 0;
    for (const IniLine& line : of) count += line.text.empty();
    return count;
  };
  if (blanks(after) < blanks(lines)) std::abort();
  std::size_t same_start = 0;
  while (same_start < text.size() && same_start < result->size() &&
         text[same_start] == (*result)[same_start])
    ++same_start;
  std::size_t same_end = 0;
  while (same_end < text.size() - same_start && same_end < result->size() - same_start &&
         text[text.size() - 1 - same_end] == (*result)[result->size() - 1 - same_end])
    ++same_end;
  const std::string_view gone = text.substr(same_start, text.size() - same_start - same_end);
  if (gone.find_first_of("\r\n") != std::string_view::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<IniLine> lines = vok::config::ReadIniLines(text);
  CheckLines(text, lines);
  int tried = 0;
  for (const IniLine& line : lines) {
    if (line.kind != IniLine::Kind::kValue || ++tried > 3) continue;
    CheckSet(text, lines, line.section, line.key, "a \"new\"; value\\");
    CheckSet(text, lines, line.section, line.key, "");
  }
  CheckSet(text, lines, "fuzz section", "fuzz_key", "x=1");
  if (!lines.empty()) CheckSet(text, lines, lines.back().section, "fuzz_key", "y");
  return 0;
}
