#pragma once

#include <string>

namespace vok::platform {

// The wall clock, in local time.
class Clock {
 public:
  virtual ~Clock() = default;
  // The general date-and-time text: the short date, a blank, and the time of
  // day with seconds, e.g. "22/12/2026 13:49:05".
  virtual std::string DateTimeText() = 0;
  // The seconds field of the current time, 0 to 59.
  virtual int SecondsField() = 0;
};

}  // namespace vok::platform
