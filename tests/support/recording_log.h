#pragma once

#include <string>
#include <vector>

#include "platform/message_log.h"

namespace vok::testing {

// A message log that keeps every line, for comparing whole logs.
class RecordingLog : public platform::MessageLog {
 public:
  void LogMessage(const std::string& text) override { lines_.push_back(text); }

  const std::vector<std::string>& lines() const { return lines_; }
  // All lines, each followed by "\n".
  std::string Text() const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

}  // namespace vok::testing
