#pragma once

#include <QDialog>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings_store.h"
#include "platform/dialogs.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace vok::window {

// A setting the settings window shows: a key of the services settings file,
// its caption, and whether it is a switch (true or false) or a text.
struct SettingRow {
  std::string_view section;
  std::string_view key;
  const char* caption;
  bool is_switch = false;
};

// Every setting the settings window may show, in its order. A row whose key
// the store does not know (SettingsStore::Knows) is left out, so a key joins
// the window once the file's reader takes it.
std::span<const SettingRow> SettingRows();

// The settings window of the Options menu: the settings of the services
// settings file that are otherwise reached only by options and by editing
// the file (proxy, no_proxy, deadline, modern requests, CA file, offline
// copies, connections), with the file's path. Save checks every changed
// value by the rule the programs read it by and saves them all, or none and
// says why; values that were not changed are not written, and every other
// byte of the file stays as it was. A saved value takes effect at the next
// start of the program: a search running now, and those after it, keep
// the settings the program started with. Its "Import search description..."
// button adds a service of the user's own made from a site's search
// description (ImportSearchDescription) to the same file.
//
// Not modal: it opens and returns, and the main window stays usable.
// store and dialogs must outlive the dialog.
class SettingsDialog : public QDialog {
  Q_OBJECT

 public:
  SettingsDialog(config::SettingsStore& store, platform::Dialogs& dialogs, QWidget* parent);

  // Shows the file's values as they stand now, and its path.
  void Reload();

  // Checks and saves the changed values; the outcome is shown in the
  // dialog. Returns whether they were saved (true too when none changed).
  bool Save();

  // Asks for a search description and adds its section to the file, the
  // outcome shown in the dialog.
  void Import();

 private:
  struct Field {
    const SettingRow* row;
    QLineEdit* text = nullptr;
    QCheckBox* check = nullptr;
    std::string shown;  // the value as Reload showed it
  };
  std::string ValueOf(const Field& field) const;
  void ShowPath();

  config::SettingsStore& store_;
  platform::Dialogs& dialogs_;
  std::vector<Field> fields_;
  QLabel* path_ = nullptr;
  QLabel* message_ = nullptr;
};

}  // namespace vok::window
