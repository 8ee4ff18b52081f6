#include "cli/stdout_log.h"

namespace vok::cli {

void StdoutLog::LogMessage(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), out_);
  std::fputc('\n', out_);
  std::fflush(out_);
}

}  // namespace vok::cli
