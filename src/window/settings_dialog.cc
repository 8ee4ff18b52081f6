/*
 * Edits the services settings through one widget for each listed key that the store knows. The
 * constructor builds the fields once; Reload then fills them and keeps each value in shown as the
 * baseline. Save compares what ValueOf reads now with that baseline, has the store check the
 * differences, hands them over in one call and then moves the baseline forward. Import works
 * beside the fields and leaves their edits alone.
 */
#include "window/settings_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/byte_text.h"
#include "platform/quoted.h"
#include "window/description_import.h"

namespace vok::window {
namespace {

using platform::FromBytes;
using platform::ToBytes;

// The settings in the order the window shows them; a row shows only for a
// key the services file's reader knows.
constexpr SettingRow kRows[] = {
    {"network", "proxy", "&Proxy (HOST:PORT, empty for none):"},
    {"network", "no_proxy", "&Hosts reached without it:"},
    {"network", "deadline_seconds", "&Deadline of a page, seconds (0 for none):"},
    {"network", "modern_requests", "&Modern requests for the five services", true},
    {"network", "ca_file", "&CA file trusted for https:// (PEM):"},
    {"pages", "save", "&Offline copies (raw, links or single):"},
    {"network", "connections", "Co&nnections at once:"},
    {"network", "connections_per_host", "Connections per hos&t:"},
    {"network", "local_targets", "&Local targets:"},
};

constexpr const char* kAppliesNote =
    "Saved settings take effect the next time Vok starts (an option on its command line still "
    "overrides them); a search that is running, and every search until then, keeps the settings "
    "Vok started with.";

// Joins section and key, so the first row's widget is named "network/proxy"; the names stay
// distinct as long as no two rows share both parts.
QString ObjectName(const SettingRow& row) {
  return FromBytes(std::string(row.section) + "/" + std::string(row.key));
}

}  // namespace

// The span views a constant array, so it stays valid for the whole run, as do the row pointers the
// fields hold.
std::span<const SettingRow> SettingRows() { return kRows; }

SettingsDialog::SettingsDialog(config::SettingsStore& store, platform::Dialogs& dialogs,
                               QWidget* parent)
    : QDialog(parent), store_(store), dialogs_(dialogs) {
  setObjectName(QStringLiteral("SettingsDialog"));
  setWindowTitle(QStringLiteral("Settings"));
  auto* layout = new QVBoxLayout(this);
  path_ = new QLabel(this);
  path_->setObjectName(QStringLiteral("SettingsFile"));
  path_->setWordWrap(true);
  path_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(path_);

  auto* form = new QFormLayout();
  for (const SettingRow& row : kRows) {
    // A skipped row gets no field, so Reload and Save never touch its key.
    if (!store_.Knows(row.section, row.key)) continue;
    Field field{&row, nullptr, nullptr, {}};
    if (row.is_switch) {
      field.check = new QCheckBox(QString::fromUtf8(row.caption), this);
      field.check->setObjectName(ObjectName(row));
      form->addRow(field.check);
    } else {
      field.text = new QLineEdit(this);
      field.text->setObjectName(ObjectName(row));
      auto* label = new QLabel(QString::fromUtf8(row.caption), this);
      // The buddy makes the caption's Alt shortcut move the focus to this text box; a check box
      // carries its own caption and needs none.
      label->setBuddy(field.text);
      form->addRow(label, field.text);
    }
    fields_.push_back(field);
  }
  layout->addLayout(form);

  auto* note = new QLabel(QString::fromUtf8(kAppliesNote), this);
  note->setWordWrap(true);
  layout->addWidget(note);
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("SettingsMessage"));
  message_->setWordWrap(true);
  // Plain text keeps a reason or a path that contains markup characters from being read as rich
  // text.
  message_->setTextFormat(Qt::PlainText);
  layout->addWidget(message_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Save)->setObjectName(QStringLiteral("SaveSettings"));
  buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("CloseSettings"));
  // A button with the action role triggers neither accepted nor rejected, so it needs its own
  // connection.
  QPushButton* import = buttons->addButton(QStringLiteral("&Import search description..."),
                                           QDialogButtonBox::ActionRole);
  import->setObjectName(QStringLiteral("ImportDescription"));
  connect(import, &QPushButton::clicked, this, [this] { Import(); });
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { Save(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Comes last because it uses the fields and both labels made above.
  Reload();
}

// Overwrites edits that were not saved. A key without a value shows as an empty text or a clear
// box, and that becomes its baseline, so leaving it alone writes nothing.
void SettingsDialog::Reload() {
  for (Field& field : fields_) {
    const std::optional<std::string> value = store_.Value(field.row->section, field.row->key);
    if (field.check != nullptr) {
      field.shown = value.value_or("false");
      field.check->setChecked(field.shown == "true");
    } else {
      field.shown = value.value_or("");
      field.text->setText(FromBytes(field.shown));
    }
  }
  message_->clear();
  ShowPath();
}

std::string SettingsDialog::ValueOf(const Field& field) const {
  if (field.check != nullptr) {
    // A switch the file gives in a spelling of its own stays as it is
    // until it is clicked.
    const bool was = field.shown == "true";
    // With shown "off" the box starts clear: left clear it gives "off" again, which Save skips;
    // ticked it gives "true".
    if (field.check->isChecked() == was) return field.shown;
    return field.check->isChecked() ? "true" : "false";
  }
  return ToBytes(field.text->text());
}

bool SettingsDialog::Save() {
  std::vector<config::SettingValue> changed;
  for (const Field& field : fields_) {
    std::string value = ValueOf(field);
    // An unchanged value is not checked either, so one the store would refuse does not block
    // saving the others.
    if (value == field.shown) continue;
    std::string reason;
    // The first refusal returns before the store's Save is called, so values already collected are
    // dropped too; the edits stay in their widgets.
    if (!store_.Check(field.row->section, field.row->key, value, &reason)) {
      message_->setText(FromBytes("Nothing was saved: " + reason));
      (field.text != nullptr ? static_cast<QWidget*>(field.text) : field.check)->setFocus();
      return false;
    }
    changed.push_back(
        {std::string(field.row->section), std::string(field.row->key), std::move(value)});
  }
  if (changed.empty()) {
    message_->setText(QStringLiteral("Nothing to save: no setting was changed."));
    return true;
  }
  std::string error;
  if (!store_.Save(changed, &error)) {
    message_->setText(FromBytes(error));
    return false;
  }
  // Without the new baseline a second Save would write the same values again. A failed save
  // returns earlier and keeps the old one, so it can be retried.
  for (Field& field : fields_) field.shown = ValueOf(field);
  ShowPath();
  message_->setText(FromBytes("Saved in file " + platform::Quoted(store_.Path()) + "."));
  return true;
}

void SettingsDialog::Import() {
  const std::string outcome = ImportSearchDescription(dialogs_, store_);
  // An empty outcome leaves the previous message and path standing.
  if (outcome.empty()) return;
  message_->setText(FromBytes(outcome));
  ShowPath();
}

// An empty path from the store means no file is in use yet, so the label names the one a save
// would create.
void SettingsDialog::ShowPath() {
  const std::string path = store_.Path();
  path_->setText(FromBytes(path.empty()
                               ? "Services file: none: the built-in services (saving creates " +
                                     platform::Quoted(store_.PathToCreate()) + ")"
                               : "Services file: " + platform::Quoted(path)));
}

}  // namespace vok::window
