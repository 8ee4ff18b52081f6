#include "frontend/service_setting_writer.h"

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <optional>
#include <vector>

#include "config/ini_text.h"
#include "frontend/service_settings_file.h"
#include "platform/byte_text.h"

namespace vok::frontend {

bool SetServiceSetting(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view value, std::string* error) {
  const config::SettingValue one{std::string(section), std::string(key), std::string(value)};
  return SetServiceSettings(path, {&one, 1}, error);
}

namespace {

// Whether text, the whole of the file at path as it would be, reads as the
// programs read it; false with *error naming what (the change) otherwise.
bool WouldRead(const std::string& text, const std::string& path, const std::string& what,
               std::string* error) {
  NetworkSettings scratch;
  std::string reason;
  if (!ReadServiceSettings(text, path, &scratch, &reason)) {
    *error = "Cannot " + what + " the services settings file \"" + path +
             "\": the file would then be refused, for it " + reason;
    return false;
  }
  return true;
}

// Replaces the file at path with text whole.
bool ReplaceFile(const std::string& path, const std::string& text, std::string* error) {
  QSaveFile file(platform::FromBytes(path));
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

// The text of the file at path, empty when there is none yet.
bool ReadIfThere(const std::string& path, std::string* text, std::string* error) {
  text->clear();
  return !QFileInfo::exists(platform::FromBytes(path)) ||
         ReadServiceSettingsFile(path, text, error);
}

// The file at path with section added, in *text, when it would still read.
bool WithSection(const std::string& path, std::string_view section, std::string* text,
                 std::string* error) {
  // Lines before the section line would join the file's last section.
  const std::vector<config::IniLine> lines = config::ReadIniLines(section);
  const auto first = std::find_if(lines.begin(), lines.end(), [](const config::IniLine& line) {
    return line.kind != config::IniLine::Kind::kBlank;
  });
  if (first == lines.end() || first->kind != config::IniLine::Kind::kSection) {
    *error = "Cannot add to the services settings file \"" + path +
             "\" lines that do not begin with a section line";
    return false;
  }
  if (!ReadIfThere(path, text, error)) return false;
  *text = config::AppendIniLines(*text, section);
  return WouldRead(*text, path, "add [" + std::string(first->section) + "] to", error);
}

}  // namespace

bool SetServiceSettings(const std::string& path, std::span<const config::SettingValue> values,
                        std::string* error) {
  std::string what;
  for (const config::SettingValue& value : values)
    what += (what.empty() ? "" : ", ") + value.section + "/" + value.key;
  std::string text;
  if (!ReadIfThere(path, &text, error)) return false;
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
  return WouldRead(text, path, "set " + what + " in", error) && ReplaceFile(path, text, error);
}

bool CheckServiceSection(const std::string& path, std::string_view section, std::string* error) {
  std::string text;
  return WithSection(path, section, &text, error);
}

bool AddServiceSection(const std::string& path, std::string_view section, std::string* error) {
  std::string text;
  return WithSection(path, section, &text, error) && ReplaceFile(path, text, error);
}

}  // namespace vok::frontend
