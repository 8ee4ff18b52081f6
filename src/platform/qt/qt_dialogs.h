#pragma once

#include "platform/dialogs.h"

class QWidget;

namespace vok::platform {

// The dialogs over Qt Widgets: QColorDialog, QFileDialog and QMessageBox,
// each run modally over parent. Texts cross into Qt and back through
// FromBytes and ToBytes.
class QtDialogs : public Dialogs {
 public:
  // parent may be null; it must outlive every call.
  explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}

  void set_parent(QWidget* parent) { parent_ = parent; }

  Colour PickColour(Colour preset) override;
  std::string OpenFile(const std::string& file_name, const std::string& filter) override;
  MessageAnswer ShowMessage(const std::string& text, const std::string& title,
                            MessageButtons buttons, MessageIcon icon) override;

 private:
  QWidget* parent_;
};

}  // namespace vok::platform
