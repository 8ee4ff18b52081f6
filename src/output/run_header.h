#pragma once

#include <string>

#include "platform/message_log.h"

namespace vok::output {

// Appends the five-line run header block to file, creating the file if
// needed:
//   ####################################<br>
//   # Database name was : NAME<br>
//   # Search string was : TERM<br>
//   # Date/time was     : DATE_TIME<br>
//   ####################################<br>
// NAME and TERM escaped as text (EscapeHtml), so that they show as typed.
// The file must be a plain file or not exist yet: a link or anything else
// is refused like a file that cannot be opened. On an open failure logs
// "Couldn't open file: " + file, then the platform's error text, and returns
// false. A failing write returns false silently and leaves no part of the
// block in the file.
bool WriteRunHeader(const std::string& file, const std::string& search_text,
                    const std::string& database_name, const std::string& date_time_text,
                    platform::MessageLog& log);

}  // namespace vok::output
