#include "platform/qt/qt_event_pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace vok::platform {

void QtEventPump::ProcessPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtEventPump::WaitForEvents(int max_ms) {
  // A nested loop that sleeps in the event dispatcher until the timer fires,
  // so a wait costs no processor time while nothing happens.
  QEventLoop loop;
  QTimer::singleShot(max_ms, &loop, &QEventLoop::quit);
  QEventLoop* const outer = loop_;
  loop_ = &loop;
  loop.exec();
  loop_ = outer;
}

void QtEventPump::Interrupt() {
  if (loop_) loop_->quit();
}

}  // namespace vok::platform
