#pragma once

#include "platform/clock.h"
#include "platform/event_pump.h"

namespace vok::run {

// The Deja News pause after every link: until the clock's seconds field has
// moved on by two (from 0 when it started at 58 or 59), with events kept
// flowing. Waits for events or a short timer rather than spinning. Ends
// early once *stop_requested is set: a Stop must not wait for the pause
// (the Stop handler interrupts the wait, so it ends at once).
void PauseAfterLink(platform::Clock& clock, platform::EventPump& events,
                    const bool* stop_requested = nullptr);

}  // namespace vok::run
