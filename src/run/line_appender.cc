#include "run/line_appender.h"

#include <cstdio>

namespace vok::run {

void AppendLine(const std::string& path, const std::string& text, platform::MessageLog& log) {
  std::FILE* out = std::fopen(path.c_str(), "ab");
  if (out == nullptr) {
    log.LogMessage("Cannot append \"" + text + "\" to " + path);
    return;
  }
  // A failing write or close loses the line without a message.
  const std::string line = text + "\r\n";
  std::fwrite(line.data(), 1, line.size(), out);
  std::fclose(out);
}

}  // namespace vok::run
