/*
 * Cuts one ini block out of the README in the source tree, from the line after its opening fence
 * up to its closing fence.
 */
#include "support/readme_example.h"

#include "support/temp_dir.h"

namespace vok::testing {

std::string ReadmeIniExample(std::size_t index) {
  const std::string readme = ReadFile(VOK_SOURCE_DIR "/README.md");
  constexpr std::string_view kFence = "```ini\n";
  std::size_t begin = readme.find(kFence);
  for (std::size_t skipped = 0; begin != std::string::npos && skipped < index; ++skipped)
    begin = readme.find(kFence, begin + kFence.size());
  if (begin == std::string::npos) return {};
  begin += kFence.size();
  const std::size_t end = readme.find("```", begin);
  // A block whose fence is never closed counts as no example.
  if (end == std::string::npos) return {};
  return readme.substr(begin, end - begin);
}

}  // namespace vok::testing
