#include "config/configuration_file.h"

#include <QByteArray>
#include <QtGlobal>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "config/link_limits.h"
#include "config/timeout_cap.h"
#include "platform/file_system.h"
#include "platform/leading_number.h"
#include "platform/path_rules.h"
#include "platform/program_title.h"
#include "platform/quoted.h"

namespace vok::config {
namespace {

using platform::Quoted;

// Window edges and sizes are kept as read, fractions included, as long as
// they fit the whole-number range the window works in.
bool SetTwips(std::string_view line, double* value) {
  const std::optional<double> number = platform::ReadNumberAlone(line);
  if (!number || !platform::ToInt32(*number)) return false;
  *value = *number;
  return true;
}

bool SetServicePosition(std::string_view line, int service_count, int* position) {
  const std::optional<double> number = platform::ReadNumberAlone(line);
  if (!number) return false;
  const std::optional<std::int16_t> whole = platform::ToInt16(*number);
  if (!whole || *whole < -1 || *whole >= service_count) return false;
  *position = *whole;
  return true;
}

bool SetMaxLinksIndex(std::string_view line, int* index) {
  const std::optional<double> number = platform::ReadNumberAlone(line);
  if (!number || *number != std::floor(*number)) return false;
  if (*number < 0 || *number >= static_cast<double>(kLinkLimits.size())) return false;
  *index = static_cast<int>(*number);
  return true;
}

bool SetColour(std::string_view line, platform::Colour* colour) {
  // Only the start of the line has to be a number here, unlike the window lines, so text after the
  // number does not refuse the line.
  const std::optional<std::int32_t> value = platform::ToInt32(platform::ReadLeadingNumber(line));
  if (!value) return false;
  *colour = *value;
  return true;
}

bool SetPlacement(std::string_view line, std::int16_t* placement) {
  const std::optional<std::int16_t> value = platform::ToInt16(platform::ReadLeadingNumber(line));
  if (!value) return false;
  *placement = *value;
  return true;
}

// Returns true even for an empty line, which clears the setting and is reported to the callback
// like any other change.
bool SetText(std::string_view line, std::string* text) {
  text->assign(line);
  return true;
}

// Takes one line into the record. False when the line's value was refused
// and the setting stays as it was.
bool ApplyLine(ConfigLine line, std::string_view text, int service_count, ConfigurationRecord* r) {
  // There is no default case, so that a compiler can warn about a ConfigLine value added without
  // one. The return after the switch serves values outside the enum.
  switch (line) {
    case ConfigLine::kTop:
      return SetTwips(text, &r->top);
    case ConfigLine::kLeft:
      return SetTwips(text, &r->left);
    case ConfigLine::kWidth:
      return SetTwips(text, &r->width);
    case ConfigLine::kHeight:
      return SetTwips(text, &r->height);
    case ConfigLine::kServicePosition:
      return SetServicePosition(text, service_count, &r->service_position);
    case ConfigLine::kSearchText:
      return SetText(text, &r->search_text);
    case ConfigLine::kSkipFromText:
      return SetText(text, &r->skip_from_text);
    case ConfigLine::kSkipToText:
      return SetText(text, &r->skip_to_text);
    case ConfigLine::kPageDirText:
      return SetText(text, &r->page_dir_text);
    case ConfigLine::kPagePrefixText:
      return SetText(text, &r->page_prefix_text);
    case ConfigLine::kDatabaseTimeoutText:
      // The cap is applied before the callback runs, so a file holding "90" is seen there, and
      // kept in the record, as "60".
      r->database_timeout_text = CapLoadedTimeoutText(std::string(text));
      return true;
    case ConfigLine::kPageTimeoutText:
      r->page_timeout_text = CapLoadedTimeoutText(std::string(text));
      return true;
    case ConfigLine::kMaxLinksIndex:
      return SetMaxLinksIndex(text, &r->max_links_index);
    case ConfigLine::kBrowserPath:
      return SetText(text, &r->browser_path);
    case ConfigLine::kTextBoxColor:
      return SetColour(text, &r->text_box_color);
    case ConfigLine::kFrameColor:
      return SetColour(text, &r->frame_color);
    case ConfigLine::kBackgroundColor:
      return SetColour(text, &r->background_color);
    case ConfigLine::kIndexNameText:
      return SetText(text, &r->index_name_text);
    case ConfigLine::kMaxDownText:
      return SetText(text, &r->max_down_text);
    case ConfigLine::kLinkPlacement:
      return SetPlacement(text, &r->link_placement);
  }
  return false;
}

// One line as read from the file: its bytes, or, for a line longer than
// kMaxConfigLineBytes, none and the mark.
struct ReadLine {
  std::string text;
  bool too_long = false;
};

// The first kConfigLineCount lines of the file. CR LF, CR and LF each end a
// line; a last line without an end counts too. No more than
// kMaxConfigFileBytes are read and no line is held beyond
// kMaxConfigLineBytes, so the time and memory a load costs are bounded
// whatever the file holds. Only a plain file is read (see
// platform::ReadPlainFile): a pipe would hold the start-up until a writer
// came, a device may give bytes without end. Returns 0 or the error.
int ReadConfigLines(const std::string& name, std::vector<ReadLine>* lines) {
  std::string bytes;
  if (const int error = platform::ReadPlainFile(name, kMaxConfigFileBytes, &bytes); error != 0)
    return error;
  ReadLine line;
  bool in_line = false, after_cr = false;
  for (const char c : bytes) {
    if (lines->size() >= static_cast<std::size_t>(kConfigLineCount)) break;
    if (after_cr) {
      after_cr = false;
      if (c == '\n') continue;
    }
    if (c == '\r' || c == '\n') {
      after_cr = c == '\r';
      lines->push_back(std::move(line));
      line = ReadLine();
      in_line = false;
      continue;
    }
    in_line = true;
    if (line.too_long) continue;
    if (line.text.size() < kMaxConfigLineBytes) {
      line.text += c;
    } else {
      line.too_long = true;
      line.text.clear();
      line.text.shrink_to_fit();
    }
  }
  if (in_line && lines->size() < static_cast<std::size_t>(kConfigLineCount))
    lines->push_back(std::move(line));
  return 0;
}

bool DefaultFileExists(const std::string& name) {
  std::error_code error;
  // A lookup that fails counts as no file, and the error_code form keeps it from throwing.
  return std::filesystem::exists(name, error);
}

// A text line. A line break inside the text (pasted into a field, or put
// there by anything else) would push every later value down a line, so each
// run of CR and LF bytes is written as one blank: the file always has its
// twenty lines.
std::string TextLine(const std::string& text) {
  std::string line;
  line.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool line_break = text[i] == '\r' || text[i] == '\n';
    if (!line_break) {
      line += text[i];
    } else if (i + 1 == text.size() || (text[i + 1] != '\r' && text[i + 1] != '\n')) {
      line += ' ';
    }
  }
  return line + "\r\n";
}
std::string NumberLine(double value) { return FormatNumberLine(value) + "\r\n"; }

}  // namespace

ConfigurationFiles CurrentConfigurationFiles() {
  ConfigurationFiles files;
  files.named_file = qgetenv("VOKCONFIG").toStdString();
  files.default_file = platform::DefaultConfigFile();
  return files;
}

bool LoadConfiguration(ConfigurationRecord* record, platform::MessageLog& log,
                       const ConfigurationFiles& files, const LineApplied& applied,
                       int service_count) {
  std::string name = files.named_file;
  if (name.empty()) {
    if (files.default_file.empty() || !DefaultFileExists(files.default_file)) return false;
    name = files.default_file;
  }
  std::vector<ReadLine> lines;
  if (const int error = ReadConfigLines(name, &lines); error != 0) {
    log.LogMessage("Could not open configuration file " + Quoted(name));
    log.LogMessage(platform::FileErrorText(error));
    return false;
  }
  for (int number = 1; number <= kConfigLineCount; ++number) {
    if (static_cast<std::size_t>(number) > lines.size()) break;
    const ReadLine& read = lines[number - 1];
    if (read.too_long) {
      log.LogMessage("Line " + std::to_string(number) + " of configuration file " + Quoted(name) +
                     " is longer than " + std::to_string(kMaxConfigLineBytes) +
                     " bytes and was ignored");
      continue;
    }
    const auto line = static_cast<ConfigLine>(number);
    if (ApplyLine(line, read.text, service_count, record) && applied) applied(line, *record);
  }
  log.LogMessage("Loaded configuration info from file " + Quoted(name));
  return true;
}

std::string SaveQuestionText(const std::string& file_name) {
  return "Save configuration info into file " + Quoted(file_name) + "?";
}

std::string FormatNumberLine(double value) {
  char digits[64];
  std::to_chars_result result;
  // Whole values go through an integer, since the shortest form of a double may use an exponent:
  // 1000000 would become "1e+06". The bounds also keep the cast to long long defined, infinities
  // and NaN included.
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
    result = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value));
  } else {
    // Gives the shortest text that reads back as the same double, for which 64 characters are
    // ample.
    result = std::to_chars(digits, digits + sizeof digits, value);
  }
  const std::string number(digits, result.ptr);
  // WholeLineNumber drops these outer blanks again, so the number lines it reads survive a save
  // and a load.
  return (number[0] == '-' ? number : " " + number) + " ";
}

std::string FormatConfiguration(const ConfigurationRecord& r) {
  std::string out;
  // The order of these calls is the file format. A new setting belongs at the end, with a matching
  // ConfigLine value, case and kConfigLineCount.
  out += NumberLine(r.top);
  out += NumberLine(r.left);
  out += NumberLine(r.width);
  out += NumberLine(r.height);
  out += NumberLine(r.service_position);
  out += TextLine(r.search_text);
  out += TextLine(r.skip_from_text);
  out += TextLine(r.skip_to_text);
  out += TextLine(r.page_dir_text);
  out += TextLine(r.page_prefix_text);
  out += TextLine(r.database_timeout_text);
  out += TextLine(r.page_timeout_text);
  out += NumberLine(r.max_links_index);
  out += TextLine(r.browser_path);
  out += NumberLine(r.text_box_color);
  out += NumberLine(r.frame_color);
  out += NumberLine(r.background_color);
  out += TextLine(r.index_name_text);
  out += TextLine(r.max_down_text);
  out += NumberLine(r.link_placement);
  return out;
}

bool SaveConfiguration(const ConfigurationRecord& record, platform::MessageLog& log,
                       const ConfigurationFiles& files, platform::Dialogs& dialogs) {
  std::string name = files.named_file;
  if (name.empty()) {
    name = files.default_file;
    if (!DefaultFileExists(name)) {
      const platform::MessageAnswer answer =
          dialogs.ShowMessage(SaveQuestionText(name), platform::kProgramTitle,
                              platform::MessageButtons::kYesNo, platform::MessageIcon::kQuestion);
      if (answer != platform::MessageAnswer::kYes) {
        log.LogMessage("Configuration info not saved");
        return false;
      }
      // The default file lives in a folder of its own that a first save
      // creates; a failure shows as the open failure below.
      std::error_code error;
      const std::filesystem::path folder = std::filesystem::path(name).parent_path();
      if (!folder.empty()) std::filesystem::create_directories(folder, error);
    }
  }
  // A write or a close that fails (a full disk) is a file not saved, and
  // so is a name under which no plain file can stand.
  if (const int error = platform::ReplacePlainFile(name, FormatConfiguration(record)); error != 0) {
    log.LogMessage("Could not save configuration info to file " + Quoted(name));
    log.LogMessage(platform::FileErrorText(error));
    return false;
  }
  log.LogMessage("Configuration info saved in file " + Quoted(name));
  return true;
}

}  // namespace vok::config
