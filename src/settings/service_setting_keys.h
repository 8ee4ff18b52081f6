#pragma once

#include <span>
#include <string>
#include <string_view>

#include "settings/network_settings.h"

namespace vok::settings {

// One key of the services settings file that names one setting. The file's
// reader finds a key's row here, and the writer checks a key against it; a
// new setting is a member of NetworkSettings and a row, and the reader, the
// writer and the messages follow from the row.
struct ServiceSettingKey {
  std::string_view section;
  std::string_view key;
  // Stores value, taken from the file byte for byte, in *settings; file is
  // the settings file's own name, for names relative to its folder.
  // Returns false for a value the key does not take, with the reason in
  // *reason when there is more to say than the value and wanted below.
  bool (*read)(std::string_view value, const std::string& file, NetworkSettings* settings,
               std::string* reason);
  // What the key takes, shown after a value it refused without a reason,
  // as " (true or false)"; empty when the key's name says enough.
  std::string_view wanted;
};

// Every such key, a section's keys together, in the order of the README's
// example.
std::span<const ServiceSettingKey> ServiceSettingKeys();

// The row of the key in the section, or nullptr.
const ServiceSettingKey* FindServiceSettingKey(std::string_view section, std::string_view key);

// Stores value in *settings by row's rule, as the file's reader does (file
// as for ServiceSettingKey::read). Returns false for a value the key does
// not take, with the words "a bad value for SECTION/KEY: ..." in *reason,
// and then the value, what the key wants, or the parser's own reason.
bool ReadServiceSettingValue(const ServiceSettingKey& row, std::string_view value,
                             const std::string& file, NetworkSettings* settings,
                             std::string* reason);

// Whether the section has rows.
bool IsServiceSettingSection(std::string_view section);

// The section of host-to-address lines, whose keys are host names.
inline constexpr std::string_view kResolveSection = "resolve";

}  // namespace vok::settings
