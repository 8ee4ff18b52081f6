#include "support/fake_clock.h"

#include <utility>

namespace vok::testing {

void FakeClock::SetSeconds(std::vector<int> seconds) {
  seconds_ = std::move(seconds);
  next_ = 0;
}

int FakeClock::SecondsField() {
  ++readings_;
  if (seconds_.empty()) return 0;
  const int value = seconds_[next_ < seconds_.size() ? next_ : seconds_.size() - 1];
  if (next_ < seconds_.size()) ++next_;
  return value;
}

}  // namespace vok::testing
