/*
 * Running timers sit in one map ordered by due time, then by start order. Starting a timer puts it
 * in, stopping or firing takes it out, and Advance works from the front, moving the clock as it
 * goes.
 */
#include "manual_timers.h"

namespace vok::testing {

class ManualTimers::ManualTimer : public platform::Timer {
 public:
  ManualTimer(ManualTimers& owner, std::function<void()> on_fire)
      : owner_(owner), alive_(owner.alive_), on_fire_(std::move(on_fire)) {}
  ~ManualTimer() override {
    // A timer may outlive its source; the shared flag is then false and the map, already gone, is
    // left alone.
    if (*alive_) Stop();
  }
  void Start(int ms) override {
    Stop();
    key_ = {owner_.now_ + (ms < 0 ? 0 : ms), owner_.next_order_++};
    owner_.due_[key_] = this;
    active_ = true;
  }
  void Stop() override {
    if (!active_) return;
    owner_.due_.erase(key_);
    active_ = false;
  }
  bool Active() const override { return active_; }
  void Fire() {
    active_ = false;
    on_fire_();
  }

 private:
  ManualTimers& owner_;
  std::shared_ptr<bool> alive_;
  std::function<void()> on_fire_;
  std::pair<std::int64_t, std::uint64_t> key_{};
  bool active_ = false;
};

ManualTimers::ManualTimers() : alive_(std::make_shared<bool>(true)) {}

ManualTimers::~ManualTimers() { *alive_ = false; }

std::unique_ptr<platform::Timer> ManualTimers::MakeTimer(std::function<void()> on_fire) {
  return std::make_unique<ManualTimer>(*this, std::move(on_fire));
}

void ManualTimers::Advance(std::int64_t ms) {
  const std::int64_t end = now_ + ms;
  while (!due_.empty() && due_.begin()->first.first <= end) {
    auto first = due_.begin();
    now_ = std::max(now_, first->first.first);
    ManualTimer* timer = first->second;
    // The entry goes before the callback runs, so the callback can start the timer again. A 30 ms
    // timer that does so fires at 30, 60 and 90 within Advance(100) from 0.
    due_.erase(first);
    timer->Fire();
  }
  now_ = end;
}

int ManualTimers::active() const { return static_cast<int>(due_.size()); }

}  // namespace vok::testing
