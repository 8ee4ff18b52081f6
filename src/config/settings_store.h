#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vok::config {

// One key of a section with the value it is to have.
struct SettingValue {
  std::string section;
  std::string key;
  std::string value;
};

// The services settings file as the window reads and saves the settings it
// holds: the network settings its settings window shows, and the name of
// the service the window had selected. The window knows the file only
// through this, so that the file's reader stays the one judge of a value.
// Saving changes the file for the next start of the program; what the
// running program was started with stays as it was.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The file in use; empty while the program runs on the built-in settings
  // because there is no file yet.
  virtual std::string Path() const = 0;
  // Where Save makes the file when Path() is empty.
  virtual std::string PathToCreate() const = 0;
  // Whether the file's reader knows key of section.
  virtual bool Knows(std::string_view section, std::string_view key) const = 0;
  // The value the file gives the key, byte for byte as it stands there;
  // none when the file does not give it, cannot be read, or there is none.
  virtual std::optional<std::string> Value(std::string_view section,
                                           std::string_view key) const = 0;
  // Whether the key takes value, by the rule the programs read it by (the
  // rule of the command-line option that names the same setting, where
  // there is one); false with a one-line reason in *reason.
  virtual bool Check(std::string_view section, std::string_view key, std::string_view value,
                     std::string* reason) const = 0;
  // Sets every key to its value in one write, keeping every other byte of
  // the file, and makes the file at PathToCreate() when there is none yet
  // (Path() names it from then on). Returns false with a one-line reason in
  // *error, the file left as it was, when a value is refused or the file
  // cannot be read or written.
  virtual bool Save(std::span<const SettingValue> values, std::string* error) = 0;
  // Whether AddSection would add section now; false with the one-line
  // reason it would give in *reason.
  virtual bool CheckSection(std::string_view section, std::string* reason) const = 0;
  // Adds section (the lines of one section, its section line first) at the
  // end of the file after a blank line, keeping every other byte, and makes
  // the file at PathToCreate() when there is none yet (Path() names it from
  // then on). Returns false with a one-line reason in *error, the file left
  // as it was, when the file would then be refused by its reader (a service
  // name already taken, by a built-in service or a section of the file, in
  // any letter case, among them), or cannot be read or written.
  virtual bool AddSection(std::string_view section, std::string* error) = 0;
};

// The key of the services settings file that holds the name of the service
// the window had selected when its configuration was last saved.
inline constexpr std::string_view kWindowSection = "window";
inline constexpr std::string_view kSavedServiceKey = "service";

}  // namespace vok::config
