#pragma once

#include <cstddef>
#include <string>

namespace vok::testing {

// The text of the README's ini example number index (0 for the first), or
// an empty text when the README has no such example.
std::string ReadmeIniExample(std::size_t index);

}  // namespace vok::testing
