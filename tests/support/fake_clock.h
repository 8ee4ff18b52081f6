#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace vok::testing {

// A clock whose monotonic time plays a script, one value in milliseconds
// per reading, the last value repeated once the script is used up; the date
// text is fixed.
class FakeClock : public platform::Clock {
 public:
  static constexpr const char* kDateTimeText = "02/01/2026 13:49:05";

  explicit FakeClock(std::vector<std::int64_t> monotonic_ms = {0})
      : monotonic_ms_(std::move(monotonic_ms)) {}

  // Replaces the script and starts it from its beginning.
  void SetMonotonicMs(std::vector<std::int64_t> monotonic_ms);

  std::string DateTimeText() override { return kDateTimeText; }
  std::int64_t MonotonicMs() override;

  // Readings of the monotonic clock so far.
  std::size_t readings() const { return readings_; }

 private:
  std::vector<std::int64_t> monotonic_ms_;
  std::size_t next_ = 0;
  std::size_t readings_ = 0;
};

}  // namespace vok::testing
