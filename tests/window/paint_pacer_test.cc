#include "window/paint_pacer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

namespace vok::window {
namespace {

// A window that counts the repaint requests that reach it.
class CountingWindow : public QWidget {
 public:
  int requests = 0;

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::UpdateRequest) ++requests;
    return QWidget::event(event);
  }
};

// Lets events run until condition holds or five seconds have passed.
template <typename Condition>
bool WaitFor(Condition condition) {
  QElapsedTimer clock;
  clock.start();
  while (!condition() && clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return condition();
}

void AskForRepaint(QWidget* window) {
  QEvent request(QEvent::UpdateRequest);
  QCoreApplication::sendEvent(window, &request);
}

TEST(PaintPacer, InactiveLetsEveryRepaintThrough) {
  CountingWindow window;
  PaintPacer pacer(&window);
  for (int i = 0; i < 3; ++i) AskForRepaint(&window);
  EXPECT_EQ(window.requests, 3);
}

TEST(PaintPacer, ActiveHoldsBackARepaintAndMakesItWhenTheIntervalIsOver) {
  CountingWindow window;
  PaintPacer pacer(&window);
  pacer.SetActive(true);
  AskForRepaint(&window);
  EXPECT_EQ(window.requests, 1);  // the first one goes through at once
  AskForRepaint(&window);
  AskForRepaint(&window);
  EXPECT_EQ(window.requests, 1);  // held back, and the two become one
  EXPECT_TRUE(WaitFor([&] { return window.requests == 2; }));
  EXPECT_EQ(window.requests, 2);
}

TEST(PaintPacer, DeactivatingMakesAHeldRepaintAtOnce) {
  CountingWindow window;
  PaintPacer pacer(&window);
  pacer.SetActive(true);
  AskForRepaint(&window);
  AskForRepaint(&window);
  ASSERT_EQ(window.requests, 1);
  pacer.SetActive(false);
  QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
  EXPECT_EQ(window.requests, 2);
}

}  // namespace
}  // namespace vok::window
