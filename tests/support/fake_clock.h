#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace vok::testing {

// A clock whose seconds field plays a script, one value per reading, the last
// value repeated once the script is used up; the date text is fixed.
class FakeClock : public platform::Clock {
 public:
  static constexpr const char* kDateTimeText = "02/01/2026 13:49:05";

  explicit FakeClock(std::vector<int> seconds = {0}) : seconds_(std::move(seconds)) {}

  // Replaces the script and starts it from its beginning.
  void SetSeconds(std::vector<int> seconds);

  std::string DateTimeText() override { return kDateTimeText; }
  int SecondsField() override;

  // Readings of the seconds field so far.
  std::size_t readings() const { return readings_; }

 private:
  std::vector<int> seconds_;
  std::size_t next_ = 0;
  std::size_t readings_ = 0;
};

}  // namespace vok::testing
