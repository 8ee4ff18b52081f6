#include "platform/qt/qt_dialogs.h"

#include <QColor>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QString>

#include "platform/byte_text.h"

namespace vok::platform {

Colour QtDialogs::PickColour(Colour preset) {
  const QColor initial(RedOf(preset), GreenOf(preset), BlueOf(preset));
  const QColor chosen = QColorDialog::getColor(initial, parent_);
  // An invalid colour is the dialog's way of saying it was cancelled.
  if (!chosen.isValid()) return preset;
  return MakeColour(chosen.red(), chosen.green(), chosen.blue());
}

std::string QtDialogs::OpenFile(const std::string& file_name, const std::string& filter) {
  QFileDialog dialog(parent_);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // The dialog opens in the process's current directory; file_name is not preselected and serves
  // only as the result when nothing is chosen.
  dialog.setDirectory(QDir::currentPath());
  dialog.setNameFilter(FromBytes(filter));
  if (dialog.exec() != QDialog::Accepted) return file_name;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return file_name;
  return ToBytes(QDir::toNativeSeparators(chosen.front()));
}

MessageAnswer QtDialogs::ShowMessage(const std::string& text, const std::string& title,
                                     MessageButtons buttons, MessageIcon icon) {
  QMessageBox box(parent_);
  // Every message is plain text, some of it from outside (a file's name, a
  // section made from a downloaded description): nothing in it is markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(FromBytes(text));
  box.setWindowTitle(FromBytes(title));
  switch (icon) {
    case MessageIcon::kNone:
      box.setIcon(QMessageBox::NoIcon);
      break;
    case MessageIcon::kExclamation:
      box.setIcon(QMessageBox::Warning);
      break;
    case MessageIcon::kQuestion:
      box.setIcon(QMessageBox::Question);
      break;
  }
  if (buttons == MessageButtons::kYesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? MessageAnswer::kYes : MessageAnswer::kNo;
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
  return MessageAnswer::kOk;
}

}  // namespace vok::platform
