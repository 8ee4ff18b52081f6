/*
 * Plays a script of times through next_, which stops at the script's size; an empty script reads
 * 0.
 */
#include "support/fake_clock.h"

#include <utility>

namespace vok::testing {

void FakeClock::SetMonotonicMs(std::vector<std::int64_t> monotonic_ms) {
  monotonic_ms_ = std::move(monotonic_ms);
  // readings_ is kept, so it counts across scripts.
  next_ = 0;
}

std::int64_t FakeClock::MonotonicMs() {
  ++readings_;
  if (monotonic_ms_.empty()) return 0;
  const std::int64_t value =
      monotonic_ms_[next_ < monotonic_ms_.size() ? next_ : monotonic_ms_.size() - 1];
  if (next_ < monotonic_ms_.size()) ++next_;
  return value;
}

}  // namespace vok::testing
