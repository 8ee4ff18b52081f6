/*
 * Escapes each message for a terminal or a pipe, writes and flushes it in one step, and remembers
 * the first failure for good.
 */
#include "cli/stdout_log.h"

#include <unistd.h>

#include "platform/control_bytes.h"

namespace vok::cli {

StdoutLog::StdoutLog(std::FILE* out) : out_(out) {
  const int fd = ::fileno(out);
  // A stream without a descriptor, for which fileno gives -1, counts as no terminal.
  terminal_ = fd >= 0 && ::isatty(fd) == 1;
}

void StdoutLog::LogMessage(const std::string& text) {
  if (!gone_) {
    std::string line =
        terminal_ ? platform::EscapeForTerminal(text) : platform::EscapeControlBytes(text);
    line += '\n';
    // One write per line: a reader sees whole lines.
    const bool written =
        std::fwrite(line.data(), 1, line.size(), out_) == line.size() && std::fflush(out_) == 0;
    if (!written) gone_ = true;
  }
  if (gone_ && on_gone_) on_gone_();
}

}  // namespace vok::cli
