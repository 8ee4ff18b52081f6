#pragma once

#include <cstddef>

namespace vok::config {

// The most characters each text field of the window takes (the maximum
// length of its box), for the front ends that take the same texts elsewhere:
// vok-cli's options and what it loads from a configuration file.
inline constexpr std::size_t kSkipBoundLength = 5;     // FromBox, ToBox
inline constexpr std::size_t kPageDirLength = 128;     // PageDirBox
inline constexpr std::size_t kPagePrefixLength = 128;  // PagePrefixBox
inline constexpr std::size_t kTimeoutLength = 2;       // DatabaseTimeoutBox, PageTimeoutBox
inline constexpr std::size_t kByteLimitLength = 10;    // MaxDownText

}  // namespace vok::config
