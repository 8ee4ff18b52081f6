#pragma once

#include "platform/clock.h"

namespace vok::platform {

// The local wall clock through QDateTime and the system locale's short date.
class QtClock : public Clock {
 public:
  std::string DateTimeText() override;
  int SecondsField() override;
};

}  // namespace vok::platform
