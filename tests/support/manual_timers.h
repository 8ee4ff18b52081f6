#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/timer.h"

namespace vok::testing {

// A monotonic clock and its timers whose time moves only when the test
// says so: Advance() fires every timer that falls due on the way, in the
// order of their times (those of one time in the order they were started),
// each at its own time. The date text is fixed.
class ManualTimers : public platform::Clock, public platform::TimerSource {
 public:
  ManualTimers();
  ~ManualTimers() override;

  std::string DateTimeText() override { return "02/01/2026 13:49:05"; }
  std::int64_t MonotonicMs() override { return now_; }
  std::unique_ptr<platform::Timer> MakeTimer(std::function<void()> on_fire) override;

  // Moves the clock ms on, firing what falls due; Advance(0) fires what is
  // due now (the timers started at 0 ms).
  void Advance(std::int64_t ms);
  // Timers running now.
  int active() const;

 private:
  class ManualTimer;
  friend class ManualTimer;

  std::int64_t now_ = 0;
  std::uint64_t next_order_ = 0;
  // (due time, start order) -> the timer running.
  std::map<std::pair<std::int64_t, std::uint64_t>, ManualTimer*> due_;
  std::shared_ptr<bool> alive_;
};

}  // namespace vok::testing
