#pragma once

#include <string>

#include "config/settings_store.h"

namespace vok::frontend {

// The services settings file as the window's settings store: its keys are
// the rows of ServiceSettingKeys(), a value is judged by its row's parser
// and saved by SetServiceSettings; a section is added by AddServiceSection.
class ServiceSettingsStore : public config::SettingsStore {
 public:
  // path: the file the program read its settings from, empty for none;
  // path_to_create: where the first save makes one when path is empty.
  ServiceSettingsStore(std::string path, std::string path_to_create);

  std::string Path() const override { return path_; }
  std::string PathToCreate() const override { return path_to_create_; }
  bool Knows(std::string_view section, std::string_view key) const override;
  std::optional<std::string> Value(std::string_view section, std::string_view key) const override;
  bool Check(std::string_view section, std::string_view key, std::string_view value,
             std::string* reason) const override;
  bool Save(std::span<const config::SettingValue> values, std::string* error) override;
  bool CheckSection(std::string_view section, std::string* reason) const override;
  bool AddSection(std::string_view section, std::string* error) override;

 private:
  // The file a save writes, and relative names are taken beside.
  const std::string& Target() const { return path_.empty() ? path_to_create_ : path_; }

  std::string path_;
  const std::string path_to_create_;
};

// Where a first save makes the services settings file: services.ini beside
// the configuration file the window saves to (the named one when there is
// one, else the default one).
std::string ServiceSettingsPathToCreate();

}  // namespace vok::frontend
