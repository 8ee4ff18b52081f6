#include "run/line_appender.h"

#include "platform/file_system.h"

namespace vok::run {

void AppendLine(const std::string& path, const std::string& text, platform::MessageLog& log) {
  // One write for the line and its CR LF, so that a run cut short leaves
  // every line whole; a failing write loses the line without a message.
  if (!platform::AppendToFile(path, text + "\r\n"))
    log.LogMessage("Cannot append \"" + text + "\" to " + path);
}

void LineFile::Append(const std::string& text, platform::MessageLog& log) {
  if (!file_.is_open() && file_.Open(path_, platform::OutputFile::Mode::kAppend) != 0) {
    log.LogMessage("Cannot append \"" + text + "\" to " + path_);
    return;
  }
  file_.Write(text, "\r\n");
}

}  // namespace vok::run
