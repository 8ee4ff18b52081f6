#pragma once

#include <string>

#include "platform/message_log.h"

namespace vok::window {

// A log that hands every line to another one named later. The transport is
// made before the window whose log it writes to, so it gets one of these.
class ForwardingLog : public platform::MessageLog {
 public:
  void set_target(platform::MessageLog* target) { target_ = target; }
  // Lines logged before a target is set are dropped.
  void LogMessage(const std::string& text) override {
    if (target_ != nullptr) target_->LogMessage(text);
  }

 private:
  platform::MessageLog* target_ = nullptr;
};

}  // namespace vok::window
