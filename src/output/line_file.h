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
// and the line is not written later. A write that fails (a full disk, a
// file size limit) leaves the line out whole, never torn, and logs
//   Cannot append "TEXT" to PATH: REASON
// with the system's reason.
void AppendLine(const std::string& path, const std::string& text, platform::MessageLog& log);

// A file a run appends many lines to (the index, the bad-links file): held
// open from the first line to Close(), so that a run pays for one open and
// not one per link. Each line is still one write of the text and CR LF, on
// disk (as far as the system is concerned) when Append returns, so a run cut
// short leaves every line whole. A line that cannot be appended because the
// file cannot be opened is logged the way AppendLine logs it, and the next
// line tries to open the file again. A line the file does not take (a full
// disk, a file size limit) is left out whole; the first such line of the
// file is logged with its reason,
//   Cannot append "TEXT" to PATH: REASON (further lines that fail are not reported)
// and the lines that fail after it are left out without a message, so a
// full disk costs the log one line, not one per link. Every line is tried:
// one that fits after all is written.
class LineFile {
 public:
  explicit LineFile(std::string path) : path_(std::move(path)) {}

  // True when the line is in the file.
  bool Append(const std::string& text, platform::MessageLog& log);
  void Close() { file_.Close(); }

 private:
  std::string path_;
  platform::OutputFile file_;
  bool write_failure_logged_ = false;
};

}  // namespace vok::output
