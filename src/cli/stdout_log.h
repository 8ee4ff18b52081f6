#pragma once

#include <cstdio>
#include <string>

#include "platform/message_log.h"

namespace vok::cli {

// The message log of the command line: every message is written to a
// stream as one line, byte for byte, ended by LF, and flushed at once, so a
// reader of a pipe sees each line as the run logs it and nothing is lost if
// the program is ended. Nothing is kept in memory.
class StdoutLog : public platform::MessageLog {
 public:
  explicit StdoutLog(std::FILE* out = stdout) : out_(out) {}
  void LogMessage(const std::string& text) override;

 private:
  std::FILE* out_;
};

}  // namespace vok::cli
