/*
 * Presents one INI file as a settings store, with nothing cached: Value reads the file afresh at
 * each call. Check, Save and the section methods all work on Target(), which is path_ once there
 * is one and path_to_create_ until then. The first Save or AddSection that succeeds copies
 * path_to_create_ into path_, and from then on Value reads the new file.
 */
#include "frontend/service_settings_store.h"

#include <QFileInfo>
#include <utility>

#include "config/configuration_file.h"
#include "config/ini_text.h"
#include "frontend/service_setting_keys.h"
#include "frontend/service_setting_writer.h"
#include "frontend/service_settings_file.h"
#include "platform/byte_text.h"
#include "platform/path_rules.h"

namespace vok::frontend {

ServiceSettingsStore::ServiceSettingsStore(std::string path, std::string path_to_create)
    : path_(std::move(path)), path_to_create_(std::move(path_to_create)) {}

bool ServiceSettingsStore::Knows(std::string_view section, std::string_view key) const {
  return FindServiceSettingKey(section, key) != nullptr;
}

std::optional<std::string> ServiceSettingsStore::Value(std::string_view section,
                                                       std::string_view key) const {
  std::string text;
  std::string error;
  // An empty path_, a missing file and a failed read all look to the caller like a key that is not
  // set; the reader's error text is dropped.
  if (path_.empty() || !QFileInfo(platform::FromBytes(path_)).isFile() ||
      !ReadServiceSettingsFile(path_, &text, &error))
    return std::nullopt;
  // The reader takes no key twice, so the first is the only one.
  for (const config::IniLine& line : config::ReadIniLines(text)) {
    if (line.kind == config::IniLine::Kind::kValue && line.section == section && line.key == key)
      return std::string(line.value);
  }
  return std::nullopt;
}

bool ServiceSettingsStore::Check(std::string_view section, std::string_view key,
                                 std::string_view value, std::string* reason) const {
  const ServiceSettingKey* row = FindServiceSettingKey(section, key);
  if (row == nullptr) {
    *reason =
        "the services settings file has no key " + std::string(section) + "/" + std::string(key);
    return false;
  }
  // The value is parsed into a throwaway NetworkSettings, so a check changes nothing that is in
  // use.
  NetworkSettings scratch;
  return ReadServiceSettingValue(*row, value, Target(), &scratch, reason);
}

bool ServiceSettingsStore::Save(std::span<const config::SettingValue> values, std::string* error) {
  // The whole batch is checked before the writer is called, so one bad value stops the save before
  // any of its good neighbours is written.
  for (const config::SettingValue& value : values) {
    std::string reason;
    if (!Check(value.section, value.key, value.value, &reason)) {
      *error = "Nothing was saved: " + reason;
      return false;
    }
  }
  if (!SetServiceSettings(Target(), values, error)) return false;
  // This comes after the write: when the first save fails, path_ stays empty and the next attempt
  // aims at path_to_create_ again.
  if (path_.empty()) path_ = path_to_create_;
  return true;
}

bool ServiceSettingsStore::CheckSection(std::string_view section, std::string* reason) const {
  return CheckServiceSection(Target(), section, reason);
}

bool ServiceSettingsStore::AddSection(std::string_view section, std::string* error) {
  if (!AddServiceSection(Target(), section, error)) return false;
  if (path_.empty()) path_ = path_to_create_;
  return true;
}

std::string ServiceSettingsPathToCreate() {
  const config::ConfigurationFiles files = config::CurrentConfigurationFiles();
  return platform::SiblingPath(files.named_file.empty() ? files.default_file : files.named_file,
                               kServiceSettingsFileName, platform::NativePathStyle());
}

}  // namespace vok::frontend
