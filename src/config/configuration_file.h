#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "config/configuration_record.h"
#include "platform/dialogs.h"
#include "platform/message_log.h"

namespace vok::config {

// Which file the two operations use.
struct ConfigurationFiles {
  std::string named_file;    // the value of "VOKCONFIG"; empty when unset or empty
  std::string default_file;  // the platform's default configuration file
};

// The names as this process sees them now: "VOKCONFIG" from the environment
// and platform::DefaultConfigFile().
ConfigurationFiles CurrentConfigurationFiles();

// Called while loading, right after a line has changed the record, in file
// order, with the line's number and the record as it stands. A line whose
// value was refused (see LoadConfiguration) is not reported. The window moves,
// fills, selects and recolours in here, so a colour is applied as soon as its
// line has been read.
using LineApplied = std::function<void(ConfigLine line, const ConfigurationRecord& record)>;

// The longest line the loader takes, and the most it reads of a file in all:
// each of the twenty lines at its longest with its line end. A setting's
// text is never near that long; a file that is (a device, a wrong name)
// costs no more than that to read.
inline constexpr std::size_t kMaxConfigLineBytes = 65536;
inline constexpr std::size_t kMaxConfigFileBytes = 20 * (kMaxConfigLineBytes + 2);

// The services the selector lists without a services settings file of the
// user's: positions 0 "Alta Vista" to 4 "Webcrawler".
inline constexpr int kBuiltInServiceCount = 5;

// Reads the configuration file into *record, line by line, and logs the
// outcome. The file is files.named_file when that is not empty (used as
// given, a relative name from the current directory), else the default file
// when it exists; with neither, nothing is read or logged and false comes
// back. A file that cannot be opened logs "Could not open configuration file
// "NAME"", then the system's text of the reason, and gives false; so does a
// name under which no plain file stands (a pipe, a device, a directory),
// which is refused at once, without waiting for a writer ("Not a regular
// file"). Otherwise every line is applied, errors suppressed
// line by line, and "Loaded configuration info from file "NAME"" is logged:
// - lines 1 to 5 and 13 must be a number apart from blanks around it, else
//   the setting stays; line 5 must name a position of the selector's
//   service_count services (0..4 for the five built-in ones) or -1, line 13
//   a whole number 0..6;
// - lines 15 to 17 and 20 take the number at the start of the line, 0 when
//   there is none; a value too large for its type leaves the setting;
// - the text lines replace the whole text; the two timeout texts pass the
//   60-second cap (CapLoadedTimeoutText);
// - settings whose lines are missing stay as they were; lines after the
//   twentieth are ignored;
// - a line longer than kMaxConfigLineBytes leaves its setting and logs
//   "Line N of configuration file "NAME" is longer than 65536 bytes and was
//   ignored"; no more than kMaxConfigFileBytes of the file are read.
// CR LF, a lone CR and a lone LF all end a line.
bool LoadConfiguration(ConfigurationRecord* record, platform::MessageLog& log,
                       const ConfigurationFiles& files, const LineApplied& applied = {},
                       int service_count = kBuiltInServiceCount);

// Writes the twenty lines of record, each ended by CR LF, and logs the
// outcome. The file is files.named_file when that is not empty, else the
// default file; before the default file is first created the user is asked
// (SaveQuestionText in a box titled "Vok" with Yes and No and the question
// icon), and No logs "Configuration info not saved".
// The default file's folder is created when missing. A file that cannot be
// opened, written or closed, or a name under which no plain file can stand,
// logs "Could not save configuration info to file "NAME"", then the
// system's text of the reason; otherwise "Configuration info saved in file
// "NAME"" is logged. A line break inside a text value is written as a blank,
// so the file always has its twenty lines.
// Returns whether the file was saved.
bool SaveConfiguration(const ConfigurationRecord& record, platform::MessageLog& log,
                       const ConfigurationFiles& files, platform::Dialogs& dialogs);

// The question asked before the default file is created.
std::string SaveQuestionText(const std::string& file_name);

// The twenty lines of record, each ended by CR LF, as SaveConfiguration
// writes them.
std::string FormatConfiguration(const ConfigurationRecord& record);

// A number line: a blank before a value that is not negative, a minus sign
// before one that is, the value in decimal (with a decimal point when it has a
// fractional part) and a blank after it: " 100 ", "-1 ", " 0.5 ".
std::string FormatNumberLine(double value);

}  // namespace vok::config
