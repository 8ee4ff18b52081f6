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
// \xHH, so that a message is always exactly one line; every other byte goes
// out as it is to a pipe or a file. On a terminal the C1 controls, the
// bidirectional overrides and bytes that are not UTF-8 are escaped too
// (EscapeForTerminal), so that no message drives the terminal or shows its
// text in another order. Nothing is kept in memory.
//
// Once a write fails (the reader of a pipe has gone, with SIGPIPE ignored),
// nothing more is written, and on_gone runs for that message and for every
// one after it: the run it reports on is to end as a Stop ends it.
class StdoutLog : public platform::MessageLog {
 public:
  // A terminal or not as out is one now.
  explicit StdoutLog(std::FILE* out = stdout);
  // Writes as to a terminal, or as to a pipe.
  void set_terminal(bool terminal) { terminal_ = terminal; }
  void set_on_gone(std::function<void()> on_gone) { on_gone_ = std::move(on_gone); }

  void LogMessage(const std::string& text) override;

  // True once a write has failed.
  bool gone() const { return gone_; }

 private:
  std::FILE* out_;
  bool terminal_ = false;
  std::function<void()> on_gone_;
  bool gone_ = false;
};

}  // namespace vok::cli
