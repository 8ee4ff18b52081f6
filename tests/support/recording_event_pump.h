#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/event_pump.h"

namespace vok::testing {

// An EventPump that runs the pending Qt events without sleeping, records its
// calls ("process", "wait MS") and runs an optional hook at each, standing
// for an event handler that runs inside the wait.
class RecordingEventPump : public platform::EventPump {
 public:
  void ProcessPendingEvents() override;
  void WaitForEvents(int max_ms) override;
  void Interrupt() override { calls_.push_back("interrupt"); }

  void set_hook(std::function<void()> hook) { hook_ = std::move(hook); }
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  void Run();

  std::function<void()> hook_;
  std::vector<std::string> calls_;
};

}  // namespace vok::testing
