#include "output/line_file.h"

#include "platform/file_system.h"
#include "platform/quoted.h"

namespace vok::output {
namespace {

void LogCannotAppend(const std::string& path, const std::string& text, platform::MessageLog& log) {
  log.LogMessage("Cannot append " + platform::Quoted(text) + " to " + path);
}

}  // namespace

void AppendLine(const std::string& path, const std::string& text, platform::MessageLog& log) {
  // One write for the line and its CR LF, so that a run cut short leaves
  // every line whole; a failing write loses the line without a message.
  if (!platform::AppendToFile(path, text + "\r\n")) LogCannotAppend(path, text, log);
}

void LineFile::Append(const std::string& text, platform::MessageLog& log) {
  if (!file_.is_open() && file_.Open(path_, platform::OutputFile::Mode::kAppend) != 0) {
    LogCannotAppend(path_, text, log);
    return;
  }
  file_.Write(text, "\r\n");
}

}  // namespace vok::output
