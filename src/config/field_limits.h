#pragma once

#include <cstddef>

namespace vok::config {

// The most characters a user can type into each text field of the window
// (the maximum length of its box): the window's control table and vok-cli's
// options hold texts to them. A text loaded from a configuration file is
// taken whole.
inline constexpr std::size_t kSkipBoundLength = 5;     // FromBox, ToBox
inline constexpr std::size_t kPageDirLength = 128;     // PageDirBox
inline constexpr std::size_t kPagePrefixLength = 128;  // PagePrefixBox
inline constexpr std::size_t kTimeoutLength = 2;       // DatabaseTimeoutBox, PageTimeoutBox
inline constexpr std::size_t kByteLimitLength = 10;    // MaxDownText

}  // namespace vok::config
