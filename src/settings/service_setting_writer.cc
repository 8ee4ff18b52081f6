/*
 * Changes values in the services settings file by editing its text in memory and letting the
 * file's own reader judge the result before anything is written. The changes are applied in turn,
 * each to the text the one before it left, so they reach the file together or not at all.
 */
#include "settings/service_setting_writer.h"

#include <QFileInfo>
#include <QSaveFile>
#include <optional>

#include "config/ini_text.h"
#include "platform/byte_text.h"
#include "settings/service_settings_file.h"

namespace vok::settings {

bool SetServiceSetting(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view value, std::string* error) {
  const config::SettingValue one{std::string(section), std::string(key), std::string(value)};
  return SetServiceSettings(path, {&one, 1}, error);
}

bool SetServiceSettings(const std::string& path, std::span<const config::SettingValue> values,
                        std::string* error) {
  const QString name = platform::FromBytes(path);
  std::string what;
  for (const config::SettingValue& value : values)
    what += (what.empty() ? "" : ", ") + value.section + "/" + value.key;
  std::string text;
  // A file that does not exist yet starts as empty text. One that exists but cannot be read stops
  // the change, or its contents would be replaced by the new keys alone.
  if (QFileInfo::exists(name) && !ReadServiceSettingsFile(path, &text, error)) return false;
  for (const config::SettingValue& value : values) {
    const std::optional<std::string> changed =
        config::SetIniValue(text, value.section, value.key, value.value);
    if (!changed) {
      *error = "Cannot set " + value.section + "/" + value.key +
               " in the services settings file \"" + path +
               "\": the section, the key and the value must each be one line without blanks at "
               "its ends, and the key must not hold \"=\" or begin with \";\", \"#\" or \"[\"";
      return false;
    }
    text = *changed;
  }
  // The settings read here are thrown away; what counts is whether the whole text is accepted, so
  // a bad line elsewhere in the file also stops the write.
  NetworkSettings scratch;
  std::string reason;
  if (!ReadServiceSettings(text, path, &scratch, &reason)) {
    *error = "Cannot set " + what + " in the services settings file \"" + path +
             "\": the file would then be refused, for it " + reason;
    return false;
  }
  // QSaveFile writes to a temporary file and puts it in place at commit, so a failed or short
  // write leaves the old file as it was.
  QSaveFile file(name);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size()) ||
      !file.commit()) {
    *error = "Cannot write the services settings file \"" + path +
             "\": " + platform::ToBytes(file.errorString());
    return false;
  }
  return true;
}

}  // namespace vok::settings
