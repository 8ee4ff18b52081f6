#pragma once

#include <QWidget>

#include "platform/colour.h"

namespace vok::window {

// The state light: a coloured rectangle that reports a click only while it
// has been made clickable. The run colours it at fixed steps; nothing else
// does.
class StateLight : public QWidget {
  Q_OBJECT

 public:
  explicit StateLight(QWidget* parent = nullptr);

  platform::Colour colour() const { return colour_; }
  bool clickable() const { return clickable_; }
  // Repaints only when something changed, so the per-link updates stay cheap.
  void SetColour(platform::Colour colour);
  void SetClickable(bool clickable) { clickable_ = clickable; }

 Q_SIGNALS:
  // A left-button click (press and release inside) while clickable.
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  platform::Colour colour_ = platform::kGreen;
  bool clickable_ = false;
  bool pressed_ = false;
};

}  // namespace vok::window
