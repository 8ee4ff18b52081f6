#pragma once

#include <string>

namespace vok::config {

// The 60-second cap of the two timeout fields: a text of exactly two
// characters whose leading number is above 60 becomes "60"; every other text
// stays as it is. The window runs it after every change of a timeout field,
// the loader on the two timeout lines, vok-cli on its timeout options.
std::string CapTimeoutText(const std::string& text);

}  // namespace vok::config
