#pragma once

#include "platform/event_pump.h"

class QEventLoop;

namespace vok::platform {

// Runs the Qt event loop of the calling thread.
class QtEventPump : public EventPump {
 public:
  void ProcessPendingEvents() override;
  void WaitForEvents(int max_ms) override;
  void Interrupt() override;

 private:
  QEventLoop* loop_ = nullptr;  // the wait in progress, if any
};

}  // namespace vok::platform
