#include "run/link_pause.h"

#include <cstdint>

namespace vok::run {
namespace {

// How long one wait for events may last before the clock is read again;
// short against the pause.
constexpr int kPollMs = 50;

}  // namespace

void PauseAfterLink(platform::Clock& clock, platform::EventPump& events,
                    const bool* stop_requested) {
  const std::int64_t start = clock.MonotonicMs();
  for (;;) {
    if (stop_requested != nullptr && *stop_requested) return;
    events.WaitForEvents(kPollMs);
    if (stop_requested != nullptr && *stop_requested) return;
    if (clock.MonotonicMs() - start >= kLinkPauseMs) return;
  }
}

}  // namespace vok::run
