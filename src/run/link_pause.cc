#include "run/link_pause.h"

namespace vok::run {
namespace {

// How long one wait for events may last before the clock is read again;
// short against the one to two seconds of the pause.
constexpr int kPollMs = 50;

}  // namespace

void PauseAfterLink(platform::Clock& clock, platform::EventPump& events,
                    const bool* stop_requested) {
  int start = clock.SecondsField();
  // Near the end of a minute the field would never get two ahead of the
  // start; counting from 0 instead ends the pause at the first check, or at
  // 2 when the minute has turned meanwhile.
  if (start + 2 >= 60) start = 0;
  for (;;) {
    if (stop_requested != nullptr && *stop_requested) return;
    events.WaitForEvents(kPollMs);
    if (stop_requested != nullptr && *stop_requested) return;
    if (clock.SecondsField() - start >= 2) return;
  }
}

}  // namespace vok::run
