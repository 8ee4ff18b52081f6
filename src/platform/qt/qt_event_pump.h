#pragma once

#include "platform/event_pump.h"

namespace vok::platform {

// Runs the Qt event loop of the calling thread.
class QtEventPump : public EventPump {
 public:
  void ProcessPendingEvents() override;
  void WaitForEvents(int max_ms) override;
};

}  // namespace vok::platform
