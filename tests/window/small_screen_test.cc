// The main window on a screen too small for its controls: the offscreen
// screen at twice the scale, 400 by 400 pixels of the window's own size.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "window_rig.h"

namespace vok::window {
namespace {

// Set before the test's main creates the application, which reads it once.
const bool kScaled = qputenv("QT_SCALE_FACTOR", "2");

TEST(SmallScreen, TheWindowFitsTheScreenAndScrollsToEveryControl) {
  ASSERT_TRUE(kScaled);
  testing::WindowRig rig;
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_LT(screen.height(), rig.Find("ClientArea")->height());
  EXPECT_TRUE(screen.contains(rig.window->frameGeometry()));

  auto* scroller = rig.Find<QScrollArea>("ClientScroller");
  ASSERT_NE(scroller, nullptr);
  EXPECT_TRUE(scroller->verticalScrollBar()->isVisibleTo(rig.window.get()));
  // Every control can be scrolled into view, as much of it as the view
  // holds: its whole height, and its whole width or the view's.
  const QWidget* client = rig.Find("ClientArea");
  for (const char* name : {"DBComboBox", "MaxLinksOption6", "StartButton", "MessagesTextBox"}) {
    QWidget* control = rig.Find(name);
    const QPoint at = control->mapTo(client, QPoint(0, 0));
    const int w = control->width(), h = control->height();
    scroller->ensureVisible(at.x() + w / 2, at.y() + h / 2, w - w / 2, h - h / 2);
    const QRect view = scroller->viewport()->rect();
    const QRect shown =
        QRect(control->mapTo(scroller->viewport(), QPoint(0, 0)), control->size()) & view;
    EXPECT_EQ(shown.height(), control->height()) << name;
    // A control wider than the view is centred in it, to a pixel.
    if (w <= view.width()) {
      EXPECT_EQ(shown.width(), w) << name;
    } else {
      EXPECT_GE(shown.width(), view.width() - 1) << name;
    }
  }
}

}  // namespace
}  // namespace vok::window
