/*
 * Both waits note their call by name, then run pending Qt events and the hook; a wait's length is
 * recorded, never slept.
 */
#include "support/recording_event_pump.h"

#include <QCoreApplication>

namespace vok::testing {

void RecordingEventPump::ProcessPendingEvents() {
  calls_.push_back("process");
  Run();
}

void RecordingEventPump::WaitForEvents(int max_ms) {
  calls_.push_back("wait " + std::to_string(max_ms));
  Run();
}

void RecordingEventPump::Run() {
  QCoreApplication::processEvents();
  if (hook_) hook_();
}

}  // namespace vok::testing
