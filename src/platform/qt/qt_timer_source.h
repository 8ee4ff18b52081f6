#pragma once

#include <functional>
#include <memory>

#include "platform/timer.h"

namespace vok::platform {

// Timers over QTimer, on the thread that makes them.
class QtTimerSource : public TimerSource {
 public:
  std::unique_ptr<Timer> MakeTimer(std::function<void()> on_fire) override;
};

}  // namespace vok::platform
