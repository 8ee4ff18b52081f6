#include "window/control_builder.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtGlobal>
#include <string>

#include "platform/twips.h"
#include "window/colours.h"
#include "window/message_view.h"
#include "window/push_button.h"
#include "window/state_light.h"
#include "window/text_entry.h"

namespace vok::window {
namespace {

QWidget* Make(const ControlRow& row, QWidget* parent) {
  const QString caption = QLatin1String(row.caption != nullptr ? row.caption : "");
  switch (row.kind) {
    case ControlKind::kFrame:
      return new QGroupBox(caption, parent);
    case ControlKind::kLabel:
      return new QLabel(caption, parent);
    case ControlKind::kTextBox: {
      auto* box = new QLineEdit(parent);
      box->setText(caption);
      SetLengthLimit(box, row.max_length);
      InstallEntryContextMenu(box);
      return box;
    }
    case ControlKind::kDropDownList: {
      auto* list = new QComboBox(parent);
      list->setEditable(false);
      return list;
    }
    case ControlKind::kOptionButton:
      return new QRadioButton(caption, parent);
    case ControlKind::kPushButton: {
      return new PushButton(caption, parent);
    }
    case ControlKind::kLight:
      return new StateLight(parent);
    case ControlKind::kMessageLog:
      return new MessageView(parent);
  }
  return nullptr;
}

// The control built for the row of rows named name; controls holds one for
// each row, in row order.
QWidget* FindIn(std::span<const ControlRow> rows, const std::vector<QWidget*>& controls,
                std::string_view name) {
  // While the table is being built, controls is shorter than rows, so the second bound stops the
  // search at the rows built so far. If two rows share a name, the first is found.
  for (std::size_t i = 0; i < rows.size() && i < controls.size(); ++i) {
    if (name == rows[i].name) return controls[i];
  }
  return nullptr;
}

}  // namespace

QWidget* BuiltControls::Find(std::string_view name) const { return FindIn(rows_, controls_, name); }

void BuiltControls::Missing(std::string_view name) {
  // The view need not end in a null, which %s requires, hence the copy into a string.
  qFatal("The control table has no control \"%s\" of that class", std::string(name).c_str());
}

BuiltControls BuildControlTable(std::span<const ControlRow> rows, QWidget* client) {
  std::vector<QWidget*> controls;
  controls.reserve(rows.size());
  for (const ControlRow& row : rows) {
    QWidget* parent = row.parent == nullptr ? client : FindIn(rows, controls, row.parent);
    // A container must stand in an earlier row than its contents; a later or misspelt one is not
    // found, and qFatal ends the program.
    if (parent == nullptr)
      qFatal("The control table names the container \"%s\" before its row", row.parent);
    QWidget* control = Make(row, parent);
    control->setObjectName(QLatin1String(row.name));
    control->setGeometry(
        platform::TwipsRect(row.twips.left, row.twips.top, row.twips.width, row.twips.height));
    if (row.colour != kOwnColours) SetBackground(control, row.colour);
    // One push for each row, with none skipped, keeps the indexes of rows and controls equal.
    controls.push_back(control);
  }
  return BuiltControls(rows, std::move(controls));
}

}  // namespace vok::window
