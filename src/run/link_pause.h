#pragma once

#include "platform/clock.h"
#include "platform/event_pump.h"

namespace vok::run {

// How long the Deja News pause after every link lasts.
inline constexpr int kLinkPauseMs = 2000;

// The Deja News pause after every link: kLinkPauseMs on the clock's
// monotonic time, with events kept flowing, so that a handler that holds
// the wait, or a wall clock that turns or is set meanwhile, never makes it
// longer. Waits for events or a short timer rather than spinning. Ends
// early once *stop_requested is set: a Stop must not wait for the pause
// (the Stop handler interrupts the wait, so it ends at once).
void PauseAfterLink(platform::Clock& clock, platform::EventPump& events,
                    const bool* stop_requested = nullptr);

}  // namespace vok::run
