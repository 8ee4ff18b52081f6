#pragma once

#include <string>

namespace vok::net {

// What the log says of a page whose deadline of deadline_ms passed:
// "Deadline of 300 seconds passed", or in ms when it is no whole second.
inline std::string DeadlineText(int deadline_ms) {
  const bool whole_seconds = deadline_ms % 1000 == 0;
  const int amount = whole_seconds ? deadline_ms / 1000 : deadline_ms;
  return "Deadline of " + std::to_string(amount) +
         (whole_seconds ? (amount == 1 ? " second" : " seconds") : " ms") + " passed";
}

}  // namespace vok::net
