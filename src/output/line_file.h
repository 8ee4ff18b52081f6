#pragma once

#include <string>
#include <utility>

#include "platform/file_system.h"
#include "platform/message_log.h"

namespace vok::output {

// Appends text and CR LF to the file at path, creating it if needed. The file
// is opened and closed within the call, so the line is on disk when this
// returns. If the file cannot be opened (a link or anything but a plain file
// under the name counts as such), logs
//   Cannot append "TEXT" to PATH
// and the line is not written later. A failing write or close is dropped;
// the line is then absent, never torn.
void AppendLine(const std::string& path, const std::string& text, platform::MessageLog& log);

// A file a run appends many lines to (the index): held open from the first
// line to Close(), so that a run pays for one open and not one per link.
// Each line is still one write of the text and CR LF, on disk (as far as the
// system is concerned) when Append returns, so a run cut short leaves every
// line whole. A line that cannot be appended because the file cannot be
// opened is logged the way AppendLine logs it, and the next line tries to
// open the file again.
class LineFile {
 public:
  explicit LineFile(std::string path) : path_(std::move(path)) {}

  void Append(const std::string& text, platform::MessageLog& log);
  void Close() { file_.Close(); }

 private:
  std::string path_;
  platform::OutputFile file_;
};

}  // namespace vok::output
