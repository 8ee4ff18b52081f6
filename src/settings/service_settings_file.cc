/*
 * Reads the services settings file into NetworkSettings in two passes. LineSorter first goes
 * through the lines, refuses unknown sections and unknown or repeated keys by line number, and
 * sorts the rest into table keys, resolve entries and own services. ReadServiceSettings then
 * stores these in a copy of the settings, which replaces the caller's once everything has been
 * accepted. LoadServiceSettings joins this to the bounded reading of the file, and
 * DefaultServiceSettingsPath chooses the file. The small value parsers also serve the key table.
 */
#include "settings/service_settings_file.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <charconv>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "config/configuration_file.h"
#include "config/ini_text.h"
#include "platform/ascii.h"
#include "platform/byte_text.h"
#include "platform/path_rules.h"
#include "platform/qt/tls_socket.h"
#include "platform/whole_number.h"
#include "settings/own_service_sections.h"
#include "settings/service_setting_keys.h"

namespace vok::settings {
namespace {

using platform::ParseDigits;

// Reads the lines of a services settings file and sorts what they give:
// the keys of the table, the hosts of [resolve], the sections of the
// services of the user's own. Refuses, at its line, whatever the file
// cannot mean.
class LineSorter {
 public:
  // What a key of the table was given.
  struct Given {
    const ServiceSettingKey* row;
    // A view, not a copy: the text it points at must stay in place until the second pass has used
    // it.
    std::string_view value;
  };

  explicit LineSorter(std::string* reason) : reason_(*reason) {}

  bool Sort(const std::vector<config::IniLine>& lines) {
    for (const config::IniLine& line : lines) {
      switch (line.kind) {
        case config::IniLine::Kind::kBlank:
          break;
        case config::IniLine::Kind::kBadSection:
          return Fail("has a section line that does not end in \"]\": " + Text(line.text), line);
        case config::IniLine::Kind::kSection:
          if (!StartSection(line)) return false;
          break;
        // Lines without "=" go the same way as values, so that one standing before the first
        // section is reported as outside any section.
        case config::IniLine::Kind::kNoEquals:
        case config::IniLine::Kind::kValue:
          if (!Take(line)) return false;
          break;
      }
    }
    return true;
  }

  // The results, in the order of the file; they are complete once Sort has returned true.
  std::vector<Given> given;
  std::vector<std::pair<std::string, std::string>> resolve;
  std::vector<OwnServiceSection> own_services;

 private:
  enum class Section { kNone, kTable, kResolve, kOwnService };

  static std::string Text(std::string_view text) { return std::string(text); }

  bool Fail(std::string why, const config::IniLine& line) {
    reason_ = std::move(why) + " (line " + std::to_string(line.number) + ")";
    return false;
  }

  bool StartSection(const config::IniLine& line) {
    // A section of the table may stand in two places; every [service:NAME]
    // line starts a service of its own.
    section_id_ = 0;
    if (line.section.starts_with(kOwnServiceSectionPrefix)) {
      section_ = Section::kOwnService;
      // The service is added at its section line, so a section without keys is not lost:
      // ReadOwnServices later refuses it for its missing query.
      own_services.emplace_back().name =
          Text(platform::TrimLineBlanks(line.section.substr(kOwnServiceSectionPrefix.size())));
      // The first service gets 1, the second 2, so two sections of the same name do not count as
      // repeating each other's keys; the repeated name itself is refused by ReadOwnServices.
      section_id_ = static_cast<int>(own_services.size());
      return true;
    }
    if (line.section == kResolveSection) {
      section_ = Section::kResolve;
      return true;
    }
    if (IsServiceSettingSection(line.section)) {
      section_ = Section::kTable;
      return true;
    }
    return Fail("has an unknown section [" + Text(line.section) + "]", line);
  }

  bool Take(const config::IniLine& line) {
    const std::string in = std::string("[").append(Text(line.section)).append("]");
    if (section_ == Section::kNone)
      return Fail("has a line outside any section: " + Text(line.text), line);
    if (line.kind == config::IniLine::Kind::kNoEquals)
      return Fail("has a line without \"=\" in " + in + ": " + Text(line.text), line);
    if (line.key.empty()) return Fail("has a key without a name in " + in, line);
    const ServiceSettingKey* row = nullptr;
    // Keys of [resolve] are host names and are not looked up anywhere, so row stays null for them
    // without being an error.
    if (section_ == Section::kTable) row = FindServiceSettingKey(line.section, line.key);
    if ((section_ == Section::kTable && row == nullptr) ||
        (section_ == Section::kOwnService && !IsOwnServiceKey(line.key)))
      return Fail("has an unknown key in " + in + ": " + Text(line.key), line);
    const auto [first, fresh] =
        first_lines_.try_emplace({section_id_, Text(line.section), Text(line.key)}, line.number);
    if (!fresh) {
      reason_ = "gives " + Text(line.key) + " twice in " + in + " (lines " +
                std::to_string(first->second) + " and " + std::to_string(line.number) + ")";
      return false;
    }
    switch (section_) {
      case Section::kTable:
        given.push_back({row, line.value});
        break;
      case Section::kResolve:
        resolve.emplace_back(line.key, line.value);
        break;
      case Section::kOwnService:
        // The last service is the one whose section is open, since StartSection adds it on
        // entering.
        own_services.back().values.emplace(line.key, line.value);
        break;
      case Section::kNone:
        break;
    }
    return true;
  }

  std::string& reason_;
  Section section_ = Section::kNone;
  // Tells the [service:NAME] sections apart (the number of the service);
  // 0 for all the others.
  int section_id_ = 0;
  // The line that gave each key of each section first.
  std::map<std::tuple<int, std::string, std::string>, int> first_lines_;
};

}  // namespace

std::optional<int> ParseDeadlineSeconds(std::string_view text) {
  const std::optional<int> seconds = ParseDigits<int>(text);
  // The value 0 is let through, as it stands for no limit.
  if (!seconds || *seconds > kMaxDeadlineSeconds) return std::nullopt;
  return seconds;
}

std::optional<int> ParseConnectionCount(std::string_view text) {
  const std::optional<int> count = ParseDigits<int>(text);
  if (!count || *count < 1 || *count > run::ParallelFetch::kMaxConnections) return std::nullopt;
  return count;
}

// The certificates are dropped; the caller learns whether the file loads, and why not.
bool CheckCaFile(const std::string& path, std::string* error) {
  QList<QSslCertificate> certificates;
  return platform::LoadCaFile(path, &certificates, error);
}

std::optional<std::size_t> ParseMaxAnswerBytes(std::string_view text) {
  const std::optional<std::size_t> bytes = ParseDigits<std::size_t>(text);
  if (!bytes || !run::Transport::IsMaxAnswerBytes(*bytes)) return std::nullopt;
  return bytes;
}

bool ReadServiceSettings(std::string_view text, const std::string& file, NetworkSettings* settings,
                         std::string* reason) {
  LineSorter lines(reason);
  if (!lines.Sort(config::ReadIniLines(text))) return false;

  // Work goes on in a copy, so a refusal leaves *settings untouched, and a setting the file does
  // not name keeps the value the caller brought.
  NetworkSettings loaded = *settings;
  for (const LineSorter::Given& given : lines.given) {
    std::string why;
    if (!ReadServiceSettingValue(*given.row, given.value, file, &loaded, &why)) {
      *reason = "has " + why;
      return false;
    }
  }
  // Merged host by host: an address from the file replaces an earlier one for the same host, and
  // the other hosts stay.
  for (auto& [host, address] : lines.resolve) loaded.resolve[host] = std::move(address);
  std::vector<services::OwnService> own_services;
  if (!ReadOwnServices(lines.own_services, &own_services, reason)) return false;
  // Unlike the hosts, the list is replaced whole, so a file without such sections leaves no own
  // services. That is also why the names are checked from an empty list above.
  loaded.services.own_services = std::move(own_services);
  *settings = std::move(loaded);
  return true;
}

bool ReadServiceSettingsFile(const std::string& path, std::string* text, std::string* error) {
  QFile file(platform::FromBytes(path));
  // A folder opens as an empty file; a file the user named must be there.
  if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) {
    *error = "Cannot read the services settings file \"" + path + "\"";
    return false;
  }
  // A settings file is a few kilobytes; a wrong name costs a bounded read.
  const QByteArray bytes = file.read(kMaxServiceSettingsBytes + 1);
  // One byte more than the bound was asked for, so a file of exactly the bound passes and a longer
  // one shows itself without being read to its end.
  if (bytes.size() > kMaxServiceSettingsBytes) {
    *error = "The services settings file \"" + path + "\" is larger than " +
             std::to_string(kMaxServiceSettingsBytes / 1024 / 1024) + " MiB";
    return false;
  }
  text->assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return true;
}

bool LoadServiceSettings(const std::string& path, NetworkSettings* settings, std::string* error) {
  std::string text;
  if (!ReadServiceSettingsFile(path, &text, error)) return false;
  std::string reason;
  if (!ReadServiceSettings(text, path, settings, &reason)) {
    *error = "The services settings file \"" + path + "\" " + reason;
    return false;
  }
  return true;
}

std::string DefaultServiceSettingsPath(const std::string& config_file) {
  const char* named = std::getenv("VOKSERVICES");
  // A path named in the environment is returned without a look at the disk, so a wrong one is
  // reported when it is loaded instead of being passed over. An empty variable counts as unset.
  if (named != nullptr && *named != '\0') return named;
  const config::ConfigurationFiles configuration = config::CurrentConfigurationFiles();
  // The order is the precedence: the folder of the caller's configuration file, then of the named
  // one, then of the default one. The first folder that holds the settings file wins, and an empty
  // result means none does.
  for (const std::string* beside :
       {&config_file, &configuration.named_file, &configuration.default_file}) {
    if (beside->empty()) continue;
    const std::string path =
        platform::SiblingPath(*beside, kServiceSettingsFileName, platform::NativePathStyle());
    if (QFileInfo(platform::FromBytes(path)).isFile()) return path;
  }
  return {};
}

}  // namespace vok::settings
