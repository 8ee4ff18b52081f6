#pragma once

#include <QPushButton>

namespace vok::window {

// A push button of the window. Enter presses it while it has the focus, as
// Space does, and while it has the focus a dotted rectangle round its
// caption says so, however the focus came (Tab, a click, the program) and
// whatever colour is behind the button.
class PushButton : public QPushButton {
  Q_OBJECT

 public:
  PushButton(const QString& caption, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace vok::window
