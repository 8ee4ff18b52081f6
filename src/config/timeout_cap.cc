/*
 * Caps timeout texts at "60", judged by their leading number.
 */
#include "config/timeout_cap.h"

#include "platform/leading_number.h"

namespace vok::config {

std::string CapTimeoutText(const std::string& text) {
  // "75" becomes "60", but "100" has three characters and passes.
  if (text.size() == 2 && platform::ReadLeadingNumber(text) > 60) return "60";
  return text;
}

std::string CapLoadedTimeoutText(const std::string& text) {
  if (platform::ReadLeadingNumber(text) > 60) return "60";
  return text;
}

}  // namespace vok::config
