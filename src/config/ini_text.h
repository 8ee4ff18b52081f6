#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vok::config {

// One line of an INI text as ReadIniLines finds it. The views point into
// the text that was read and live as long as it does.
struct IniLine {
  enum class Kind {
    kBlank,       // empty, blanks only, or a comment: ";" or "#" first
    kSection,     // "[NAME]"
    kValue,       // "KEY=VALUE"
    kBadSection,  // begins with "[" but does not end in "]"
    kNoEquals,    // anything else: a line without "="
  };
  Kind kind = Kind::kBlank;
  int number = 0;  // counted from 1
  // The line without its line end, blanks and tabs cut off at both ends.
  std::string_view text;
  // For a section line the name between its brackets, blanks and tabs cut
  // off; for every other line the name of the section it stands in (empty
  // before the first section line).
  std::string_view section;
  // Of a value line: the text before the first "=" and the text after it,
  // blanks and tabs cut off at both ends of each, byte for byte.
  std::string_view key;
  std::string_view value;
  // Offsets into the text: where the line begins, where its value begins
  // and ends (of a value line; an empty value stands right after the "="),
  // where its line end begins, and where the next line begins.
  std::size_t begin = 0;
  std::size_t value_begin = 0;
  std::size_t value_end = 0;
  std::size_t end = 0;
  std::size_t next = 0;
};

// The text without the blanks and tabs at its ends, as the reader cuts
// keys, values and section names.
std::string_view TrimIniBlanks(std::string_view text);

// Reads an INI text line by line, byte for byte: CR LF, CR and LF each end
// a line; a quote, a backslash or a byte that is not UTF-8 is a byte like
// any other and never reaches past its line; no escape is undone and no
// comment is taken off the end of a value, so a value may hold ";" and "#".
// A UTF-8 byte order mark at the start of the text stands before the first
// line. Returns every line of the text in order, a last line without a
// line end included; nothing is refused here, the caller judges the kinds.
std::vector<IniLine> ReadIniLines(std::string_view text);

// The text with the key of the section set to value, every other byte kept
// as it was: comments, blank lines, other sections and keys, line ends.
// The first line that gives the key in that section gets the new value
// between the bytes that stood before and after the old one. A key the
// section lacks goes on a line of its own after the section's last value
// line (or its section line), a section the text lacks at its end after a
// blank line; new lines end as the line before them does (else as the
// text's first line, else with LF), and a last line without a line end
// gets one first.
// None when the result would not read back as given: a section name or key
// that is empty, holds a line end, begins or ends with a blank or a tab, a
// key that holds "=" or begins with ";", "#" or "[", a value that holds a
// line end or begins or ends with a blank or a tab.
std::optional<std::string> SetIniValue(std::string_view text, std::string_view section,
                                       std::string_view key, std::string_view value);

// The text with lines (one or more whole lines: a section line and its
// values, say) added at its end as SetIniValue adds a section the text
// lacks, every byte of text kept: after a blank line (none when the text
// is empty or its last line is blank), a last line without a line end
// given one first. Each added line keeps its bytes and ends as the text's
// last line does (else as its first line, else with LF), whatever line end
// it had in lines.
std::string AppendIniLines(std::string_view text, std::string_view lines);

}  // namespace vok::config
