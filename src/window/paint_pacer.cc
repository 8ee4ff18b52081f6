#include "window/paint_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace vok::window {

// The widgets ask their top-level window for a repaint with one posted
// UpdateRequest, and ask again only once it has been handled; a request
// held back here is therefore replaced by one posted when it is due, which
// paints every region that has changed since.
PaintPacer::PaintPacer(QWidget* window) : window_(window) {
  later_.setSingleShot(true);
  QObject::connect(&later_, &QTimer::timeout, this, [this] { PostRepaint(); });
  window_->installEventFilter(this);
}

void PaintPacer::SetActive(bool active) {
  active_ = active;
  if (!active_ && held_) {
    later_.stop();
    PostRepaint();
  }
}

void PaintPacer::PostRepaint() {
  held_ = false;
  QCoreApplication::postEvent(window_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

bool PaintPacer::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_ || event->type() != QEvent::UpdateRequest) return false;
  if (!active_ || !since_paint_.isValid() || since_paint_.elapsed() >= kIntervalMs) {
    held_ = false;
    later_.stop();
    since_paint_.start();
    return false;
  }
  if (!held_) {
    held_ = true;
    later_.start(static_cast<int>(kIntervalMs - since_paint_.elapsed()));
  }
  return true;
}

}  // namespace vok::window
