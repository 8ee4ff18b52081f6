#pragma once

#include <functional>
#include <memory>

namespace vok::platform {

// A single-shot timer of the thread's event loop.
class Timer {
 public:
  virtual ~Timer() = default;
  // Fires once, ms milliseconds from now (0: at the next turn of the event
  // loop); a running start is replaced.
  virtual void Start(int ms) = 0;
  // It does not fire; harmless when it is not running.
  virtual void Stop() = 0;
  virtual bool Active() const = 0;
};

// Makes the timers of the state machines that run under the thread's event
// loop, so that tests can drive their time by hand.
class TimerSource {
 public:
  virtual ~TimerSource() = default;
  // on_fire is called from the event loop each time the timer fires, never
  // from inside Start. It may stop or start the timer again; it must not
  // destroy it.
  virtual std::unique_ptr<Timer> MakeTimer(std::function<void()> on_fire) = 0;
};

}  // namespace vok::platform
