#pragma once

#include "platform/clock.h"
#include "platform/event_pump.h"

namespace vok::run {

// The Deja News pause after every link: until the clock's seconds field has
// moved on by two (from 0 when it started at 58 or 59), with events kept
// flowing. Waits for events or a short timer rather than spinning.
void PauseAfterLink(platform::Clock& clock, platform::EventPump& events);

}  // namespace vok::run
