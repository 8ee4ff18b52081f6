#pragma once

#include <cstdint>

namespace vok::platform {

// What a run's output fields hold at the first start, and what an empty or
// zero field stands for. The configuration record, the window, vok-cli's
// options and their help, and the output code all read them from here.

// The folder of the pages, in the home directory (DefaultOutputDir).
inline constexpr const char* kDefaultOutputDirName = "vokout";

// The name of the index of the fetched pages; an empty field stands for it.
inline constexpr const char* kDefaultIndexName = "fetched.htm";

// The bytes stored of each page; a "Bytes per page" of 0 stands for it.
inline constexpr std::int64_t kDefaultPageBytes = 1000000;

}  // namespace vok::platform
