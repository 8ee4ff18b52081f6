/*
 * Splits INI text into lines with their byte offsets and edits the text by splicing at those
 * offsets, so the bytes outside an edit, comments and odd spacing included, stay as they were.
 * ReadIniLines does the parsing: SetIniValue searches its lines for a key or for the place a new
 * one goes, and AppendIniLines uses them to see how the old text ends and to re-end the added
 * lines. New lines take their line end from the text around them.
 */
#include "config/ini_text.h"

namespace vok::config {
namespace {

constexpr std::string_view kBlanks = " \t";

// What some editors write at the start of a file saved as UTF-8.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The bounds of text[begin, end) without the blanks and tabs at its ends.
void Trim(std::string_view text, std::size_t* begin, std::size_t* end) {
  while (*begin < *end && kBlanks.find(text[*begin]) != std::string_view::npos) ++*begin;
  while (*end > *begin && kBlanks.find(text[*end - 1]) != std::string_view::npos) --*end;
}

bool HoldsLineEnd(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

bool Padded(std::string_view text) {
  return !text.empty() && (kBlanks.find(text.front()) != std::string_view::npos ||
                           kBlanks.find(text.back()) != std::string_view::npos);
}

// The line end new lines take after line: its own, else the text's first,
// else LF. Taking the line's own keeps a CR from meeting a LF after it,
// which would make one line end of two.
std::string_view LineEnd(std::string_view text, const IniLine* line) {
  // A line without an end of its own, possible just at the close of the text, has next equal to
  // end.
  if (line != nullptr && line->next > line->end)
    return text.substr(line->end, line->next - line->end);
  const std::size_t at = text.find_first_of("\r\n");
  if (at == std::string_view::npos || text[at] == '\n') return "\n";
  return text.compare(at, 2, "\r\n") == 0 ? "\r\n" : "\r";
}

}  // namespace

std::string_view TrimIniBlanks(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  Trim(text, &begin, &end);
  return text.substr(begin, end - begin);
}

std::vector<IniLine> ReadIniLines(std::string_view text) {
  std::vector<IniLine> lines;
  std::string_view section;
  // Offsets count from the start of text even when the mark is skipped, so edits keep the mark in
  // place.
  for (std::size_t at = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
       at < text.size();) {
    IniLine& line = lines.emplace_back();
    line.number = static_cast<int>(lines.size());
    line.begin = at;
    line.end = text.find_first_of("\r\n", at);
    if (line.end == std::string_view::npos) line.end = text.size();
    // For "a=1\r\nb=2" the first line has end 3 and next 5, the second has both at 8.
    line.next = line.end == text.size()                  ? line.end
                : text.compare(line.end, 2, "\r\n") == 0 ? line.end + 2
                                                         : line.end + 1;
    at = line.next;
    std::size_t begin = line.begin;
    std::size_t end = line.end;
    Trim(text, &begin, &end);
    line.text = text.substr(begin, end - begin);
    // Lines before the first header get an empty section; a malformed header leaves section alone,
    // so the lines after it still count to the one before.
    line.section = section;
    if (line.text.empty() || line.text.front() == ';' || line.text.front() == '#') continue;
    if (line.text.front() == '[') {
      if (line.text.size() < 2 || line.text.back() != ']') {
        line.kind = IniLine::Kind::kBadSection;
        continue;
      }
      line.kind = IniLine::Kind::kSection;
      section = line.section = TrimIniBlanks(line.text.substr(1, line.text.size() - 2));
      continue;
    }
    // The first equals sign splits, so "u=a=b" has the key u and the value a=b.
    const std::size_t equals = line.text.find('=');
    if (equals == std::string_view::npos) {
      line.kind = IniLine::Kind::kNoEquals;
      continue;
    }
    line.kind = IniLine::Kind::kValue;
    line.key = TrimIniBlanks(line.text.substr(0, equals));
    // Adding begin turns the position within the trimmed line into an offset in text, which
    // SetIniValue splices by.
    line.value_begin = begin + equals + 1;
    line.value_end = end;
    Trim(text, &line.value_begin, &line.value_end);
    line.value = text.substr(line.value_begin, line.value_end - line.value_begin);
  }
  return lines;
}

std::optional<std::string> SetIniValue(std::string_view text, std::string_view section,
                                       std::string_view key, std::string_view value) {
  // Refuses what ReadIniLines would not give back unchanged: a line break would start a new line
  // and outer blanks would be trimmed away.
  if (section.empty() || HoldsLineEnd(section) || Padded(section)) return std::nullopt;
  if (key.empty() || HoldsLineEnd(key) || Padded(key) || key.find('=') != std::string_view::npos ||
      key.front() == ';' || key.front() == '#' || key.front() == '[')
    return std::nullopt;
  if (HoldsLineEnd(value) || Padded(value)) return std::nullopt;

  const std::vector<IniLine> lines = ReadIniLines(text);
  const IniLine* last_of_section = nullptr;
  for (const IniLine& line : lines) {
    if (line.section != section) continue;
    // The first match is replaced and later duplicates stay.
    if (line.kind == IniLine::Kind::kValue && line.key == key) {
      std::string result(text.substr(0, line.value_begin));
      result += value;
      result += text.substr(line.value_end);
      return result;
    }
    // Blank and comment lines are passed over, so a new key goes straight after the last value or
    // header: in "[a]\nx=1\n\n[b]" it goes in at offset 8, before the empty line.
    if (line.kind == IniLine::Kind::kSection || line.kind == IniLine::Kind::kValue)
      last_of_section = &line;
  }

  const std::string_view line_end = LineEnd(text, last_of_section != nullptr ? last_of_section
                                                  : lines.empty()            ? nullptr
                                                                             : &lines.back());
  std::string result;
  std::size_t insert_at = text.size();
  if (last_of_section != nullptr) {
    insert_at = last_of_section->next;
    result.append(text.substr(0, insert_at));
    // The section's last line is the text's last, without a line end.
    if (last_of_section->end == last_of_section->next) result += line_end;
  } else {
    result.append(text);
    if (!lines.empty()) {
      if (lines.back().end == lines.back().next) result += line_end;
      // An empty line sets the new section off: "x=1" becomes "x=1", an empty line, then the
      // header.
      if (!lines.back().text.empty()) result += line_end;
    }
    result.append("[").append(section).append("]").append(line_end);
  }
  result.append(key).append("=").append(value).append(line_end);
  result.append(text.substr(insert_at));
  return result;
}

std::string AppendIniLines(std::string_view text, std::string_view lines) {
  const std::vector<IniLine> old_lines = ReadIniLines(text);
  const IniLine* last = old_lines.empty() ? nullptr : &old_lines.back();
  const std::string_view line_end = LineEnd(text, last);
  std::string result(text);
  if (last != nullptr) {
    if (last->end == last->next) result += line_end;
    if (!last->text.empty()) result += line_end;
  }
  // Takes each line's raw bytes, blanks included, but drops its own line end and a leading byte
  // order mark.
  for (const IniLine& line : ReadIniLines(lines))
    result.append(lines.substr(line.begin, line.end - line.begin)).append(line_end);
  return result;
}

}  // namespace vok::config
