#pragma once

namespace vok::platform {

// Lets the window's pending events run while straight-line code waits.
class EventPump {
 public:
  virtual ~EventPump() = default;
  // Runs the events that are pending now and returns.
  virtual void ProcessPendingEvents() = 0;
  // Runs events as they arrive for up to max_ms milliseconds, sleeping while
  // there are none, then returns.
  virtual void WaitForEvents(int max_ms) = 0;
  // Called from a handler running inside WaitForEvents: that wait returns as
  // soon as the handler has returned, before its time is up. Does nothing
  // when no wait is in progress.
  virtual void Interrupt() = 0;
};

}  // namespace vok::platform
