#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vok::simulator {

// The smallest page the generator makes.
inline constexpr std::size_t kMinGeneratedPageBytes = 192;

// Writes count pages of exactly page_bytes bytes each into dir (created when
// missing) as "gen00000.htm", "gen00001.htm", ... . Every page holds the
// word "generated" and a run of words drawn from a small vocabulary (some
// with 8-bit bytes), the same for the same seed. Returns false with a reason
// in *error when page_bytes is below kMinGeneratedPageBytes or a file cannot
// be written.
bool GenerateCorpus(const std::string& dir, std::size_t count, std::size_t page_bytes,
                    std::uint32_t seed, std::string* error);

// The name of generated page number i.
std::string GeneratedPageName(std::size_t i);

}  // namespace vok::simulator
