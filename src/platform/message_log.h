#pragma once

#include <string>

namespace vok::platform {

// The system's voice: an append-only sequence of lines shown to the user.
// Implemented by the window (its message box), the command-line front end
// (standard output) and tests (a recording). Appending one line must cost the
// same however many lines the log already holds.
class MessageLog {
 public:
  virtual ~MessageLog() = default;
  // Appends one line (without its line end) and makes it visible. An empty
  // text is a line too. Never fails.
  virtual void LogMessage(const std::string& text) = 0;
};

}  // namespace vok::platform
