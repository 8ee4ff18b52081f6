#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "platform/message_log.h"

namespace vok::cli {

// The message log of the command line: every message is written to a
// stream as one line ended by LF, and flushed at once, so a reader of a pipe
// sees each line as the run logs it and nothing is lost if the program is
// ended. Control bytes of a message (a link can carry any) are written as
// \xHH, so that a message is always exactly one line and never drives the
// terminal; every other byte goes out as it is. Nothing is kept in memory.
//
// Once a write fails (the reader of a pipe has gone, with SIGPIPE ignored),
// nothing more is written, and on_gone runs for that message and for every
// one after it: the run it reports on is to end as a Stop ends it.
class StdoutLog : public platform::MessageLog {
 public:
  explicit StdoutLog(std::FILE* out = stdout) : out_(out) {}
  void set_on_gone(std::function<void()> on_gone) { on_gone_ = std::move(on_gone); }

  void LogMessage(const std::string& text) override;

  // True once a write has failed.
  bool gone() const { return gone_; }

 private:
  std::FILE* out_;
  std::function<void()> on_gone_;
  bool gone_ = false;
};

}  // namespace vok::cli
