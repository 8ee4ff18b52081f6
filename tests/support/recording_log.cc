/*
 * Joins the kept lines into one text; an empty log gives an empty string.
 */
#include "recording_log.h"

namespace vok::testing {

std::string RecordingLog::Text() const {
  std::string text;
  for (const auto& line : lines_) text += line + "\n";
  return text;
}

}  // namespace vok::testing
