#include "frontend/service_setting_writer.h"

#include <QFileInfo>
#include <QSaveFile>
#include <optional>

#include "config/ini_text.h"
#include "frontend/service_settings_file.h"
#include "platform/byte_text.h"

namespace vok::frontend {

bool SetServiceSetting(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view value, std::string* error) {
  const QString name = platform::FromBytes(path);
  const std::string what = std::string(section) + "/" + std::string(key);
  std::string text;
  if (QFileInfo::exists(name) && !ReadServiceSettingsFile(path, &text, error)) return false;
  const std::optional<std::string> changed = config::SetIniValue(text, section, key, value);
  if (!changed) {
    *error = "Cannot set " + what + " in the services settings file \"" + path +
             "\": the section, the key and the value must each be one line without blanks at its "
             "ends, and the key must not hold \"=\" or begin with \";\", \"#\" or \"[\"";
    return false;
  }
  NetworkSettings scratch;
  std::string reason;
  if (!ReadServiceSettings(*changed, path, &scratch, &reason)) {
    *error = "Cannot set " + what + " in the services settings file \"" + path +
             "\": the file would then be refused, for it " + reason;
    return false;
  }
  QSaveFile file(name);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(changed->data(), static_cast<qint64>(changed->size())) !=
          static_cast<qint64>(changed->size()) ||
      !file.commit()) {
    *error = "Cannot write the services settings file \"" + path +
             "\": " + platform::ToBytes(file.errorString());
    return false;
  }
  return true;
}

}  // namespace vok::frontend
