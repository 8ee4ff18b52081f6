#include "output/line_file.h"

#include "platform/file_system.h"
#include "platform/quoted.h"

namespace vok::output {
namespace {

std::string CannotAppend(const std::string& path, const std::string& text) {
  return "Cannot append " + platform::Quoted(text) + " to " + path;
}

}  // namespace

void AppendLine(const std::string& path, const std::string& text, platform::MessageLog& log) {
  platform::OutputFile file;
  if (file.Open(path, platform::OutputFile::Mode::kAppend) != 0) {
    log.LogMessage(CannotAppend(path, text));
    return;
  }
  // One write for the line and its CR LF, so that a run cut short leaves
  // every line whole; a write the file does not take leaves nothing.
  if (const int error = file.Write(text, "\r\n"); error != 0)
    log.LogMessage(CannotAppend(path, text) + ": " + platform::FileErrorText(error));
}

bool LineFile::Append(const std::string& text, platform::MessageLog& log) {
  if (!file_.is_open() && file_.Open(path_, platform::OutputFile::Mode::kAppend) != 0) {
    log.LogMessage(CannotAppend(path_, text));
    return false;
  }
  const int error = file_.Write(text, "\r\n");
  if (error == 0) return true;
  if (!write_failure_logged_) {
    write_failure_logged_ = true;
    log.LogMessage(CannotAppend(path_, text) + ": " + platform::FileErrorText(error) +
                   " (further lines that fail are not reported)");
  }
  return false;
}

}  // namespace vok::output
