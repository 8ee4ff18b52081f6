#pragma once

#include <array>

namespace vok::config {

// The numbers on the seven "Max Links" buttons, in button order. A run
// handles at most the number of the selected button; the configuration file
// stores the button's index.
inline constexpr std::array<int, 7> kLinkLimits = {10, 50, 100, 500, 1000, 5000, 10000};

}  // namespace vok::config
