#pragma once

#include <string>

namespace vok::config {

// The 60-second cap of the two timeout fields: a text of exactly two
// characters whose leading number is above 60 becomes "60"; every other text
// stays as it is. The window runs it after every change of a timeout field,
// vok-cli on its timeout options.
std::string CapTimeoutText(const std::string& text);

// The same cap for a timeout read from a configuration file, whose text may
// be longer than the two characters a user can type: any text whose leading
// number is above 60 becomes "60", so that both front ends wait at most a
// minute whatever the file holds.
std::string CapLoadedTimeoutText(const std::string& text);

}  // namespace vok::config
