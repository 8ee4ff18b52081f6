#pragma once

#include "platform/clock.h"

namespace vok::platform {

// The local wall clock through QDateTime and the system locale's short date;
// the monotonic clock is the system's steady clock.
class QtClock : public Clock {
 public:
  std::string DateTimeText() override;
  std::int64_t MonotonicMs() override;
};

}  // namespace vok::platform
