/*
 * Pumps the thread's event dispatcher by hand and tells nested rounds from its own by counting
 * awake signals. Without a dispatcher on the thread nothing is connected, and RunUntil just
 * evaluates the condition.
 */
#include "event_rounds.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace vok::testing {

EventRounds::EventRounds() {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (!dispatcher) return;
  awake_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] {
    // The first awake within a round is the pump's own; a further one counts as nested. Rounds
    // outside RunUntil have depth_ 0 and are passed over.
    if (depth_ > 0 && ++starts_in_round_ > 1) ++nested_;
  });
}

EventRounds::~EventRounds() { QObject::disconnect(awake_); }

bool EventRounds::RunUntil(const std::function<bool()>& condition, int max_ms) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (!dispatcher) return condition();
  QElapsedTimer clock;
  clock.start();
  // Wakes the last round up when the time is over.
  QTimer limit;
  limit.setSingleShot(true);
  limit.start(max_ms);
  while (!condition() && clock.elapsed() < max_ms) {
    starts_in_round_ = 0;
    ++depth_;
    dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
    --depth_;
    ++rounds_;
  }
  return condition();
}

}  // namespace vok::testing
