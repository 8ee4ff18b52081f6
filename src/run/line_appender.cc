#include "run/line_appender.h"

#include <cstdio>

namespace vok::run {

void AppendLine(const std::string& path, const std::string& text, platform::MessageLog& log) {
  std::FILE* out = std::fopen(path.c_str(), "ab");
  if (out == nullptr) {
    log.LogMessage("Cannot append \"" + text + "\" to " + path);
    return;
  }
  // Unbuffered: the line goes to the system in one write, and the stream
  // need not ask the system for a buffer size first.
  std::setvbuf(out, nullptr, _IONBF, 0);
  // A failing write or close loses the line without a message.
  const std::string line = text + "\r\n";
  std::fwrite(line.data(), 1, line.size(), out);
  std::fclose(out);
}

}  // namespace vok::run
