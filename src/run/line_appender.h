#pragma once

#include <string>

#include "platform/message_log.h"

namespace vok::run {

// Appends text and CR LF to the file at path, creating it if needed. The file
// is opened and closed within the call, so the line is on disk when this
// returns. If the file cannot be opened, logs
//   Cannot append "TEXT" to PATH
// and the line is not written later. A failing write or close is dropped.
void AppendLine(const std::string& path, const std::string& text, platform::MessageLog& log);

}  // namespace vok::run
