// Where the main window stands: placed by its frame's corner at start-up,
// restored from the four geometry lines of the configuration file, and
// fitted again once the window manager has framed it. Both directions speak
// of the outer window, frame included.
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <algorithm>

#include "platform/twips.h"
#include "window/main_window.h"
#include "window/window_geometry.h"

namespace vok::window {

namespace {

using platform::TwipsToPixels;

// The frame's top edge lies this far below the top of the screen at the
// first start.
constexpr int kTopOffsetTwips = 100;

}  // namespace

QSize MainWindow::NaturalSize() const {
  return QSize(client_->width(), client_->height() + menuBar()->sizeHint().height());
}

QSize MainWindow::StartSize() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return NaturalSize();
  const QMargins frame = FrameMargins();
  const QSize room = screen->availableGeometry().size().shrunkBy(frame);
  return NaturalSize().boundedTo(room).expandedTo(QSize(1, 1));
}

void MainWindow::ShowScrollBarsWhenCut() {
  auto* scroller = qobject_cast<QScrollArea*>(centralWidget());
  if (scroller == nullptr) return;
  // Left to the scroll area, a bar it once needed can stay after the window
  // has grown to hold every control.
  const QSize natural = NaturalSize();
  const bool cut = width() < natural.width() || height() < natural.height();
  const Qt::ScrollBarPolicy policy = cut ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  scroller->setHorizontalScrollBarPolicy(policy);
  scroller->setVerticalScrollBarPolicy(policy);
}

void MainWindow::PlaceOnScreen() {
  setFixedSize(StartSize());
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // A window not created yet is placed by its frame's corner: the frame's
  // top edge goes 100 twips below the top of the screen. Creating it here
  // would place its inside there instead, with the title bar above. The
  // frame's width is known only once the window manager has framed it:
  // FitFrame centres it again then.
  move(StartPosition());
  start_place_pending_ = true;
}

QPoint MainWindow::StartPosition() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return frameGeometry().topLeft();
  const QRect area = screen->geometry();
  // A window as tall as the screen's free area starts at its top.
  const QRect free = screen->availableGeometry();
  const int top = std::max(free.y(), std::min(area.y() + TwipsToPixels(kTopOffsetTwips),
                                              free.y() + free.height() - frameGeometry().height()));
  return QPoint(area.x() + (area.width() - frameGeometry().width()) / 2, top);
}

QMargins MainWindow::FrameMargins() const {
  const QRect outer = frameGeometry();
  const QRect inner = geometry();
  return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                  outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

void MainWindow::FitFrame() {
  const QMargins frame = FrameMargins();
  if (frame == frame_fitted_) return;
  frame_fitted_ = frame;
  // Where there is no frame, the place a window was given stands.
  const bool framed = !frame.isNull();
  if (wanted_) ApplyWantedRect(wanted_place_pending_ && framed);
  if (start_place_pending_ && framed) {
    setFixedSize(StartSize());
    move(StartPosition());
  }
  if (framed) start_place_pending_ = wanted_place_pending_ = false;
}

void MainWindow::ApplyWantedRect(bool place) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen, a desktop far larger than any.
  const QRect desktop =
      screen != nullptr ? screen->virtualGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
  const QMargins frame = FrameMargins();
  const QRect outer = OuterPixelsFor(*wanted_, desktop, NaturalSize().grownBy(frame));
  setFixedSize(ClientSizeFor(outer.size(), frame));
  // A move places the frame's corner, whether the window is framed yet or
  // not (it is never created before it is shown).
  if (place) move(outer.topLeft());
}

bool MainWindow::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  switch (event->type()) {
    case QEvent::Resize:
      ShowScrollBarsWhenCut();
      FitFrame();
      break;
    case QEvent::Show:
    case QEvent::Move:
      FitFrame();
      break;
    default:
      break;
  }
  return handled;
}

TwipsBox MainWindow::RectTwips() const { return TwipsOf(frameGeometry()); }

void MainWindow::SetRectTwips(const TwipsBox& twips) {
  wanted_ = twips;
  frame_fitted_ = FrameMargins();
  start_place_pending_ = false;
  wanted_place_pending_ = frame_fitted_.isNull();
  ApplyWantedRect(true);
}

}  // namespace vok::window
