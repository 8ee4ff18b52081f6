#pragma once

#include <cstdint>
#include <string>

namespace vok::platform {

// The clocks a run reads: the local wall clock for the texts it writes, and
// a monotonic clock for the time it waits, which no change of the wall
// clock (a new minute, a new day, the user setting the time) moves.
class Clock {
 public:
  virtual ~Clock() = default;
  // The general date-and-time text: the short date, a blank, and the time of
  // day with seconds, e.g. "22/12/2026 13:49:05".
  virtual std::string DateTimeText() = 0;
  // Milliseconds on the monotonic clock, from a start of its own: only the
  // difference of two readings means anything.
  virtual std::int64_t MonotonicMs() = 0;
};

}  // namespace vok::platform
