/*
 * Cuts the examples out of the README and the manual pages, so that a test works on the text a
 * reader sees. Both functions read the document anew on a call, find where the example starts and
 * leave the cutting to Between; a missing fence, heading or end mark gives an empty text.
 */
#include "support/doc_examples.h"

#include <string_view>
#include <utility>

#include "support/temp_dir.h"

namespace vok::testing {
namespace {

// The text between the first opening after from and the closing after it.
std::string Between(const std::string& text, std::size_t from, std::string_view opening,
                    std::string_view closing) {
  std::size_t begin = text.find(opening, from);
  if (begin == std::string::npos) return {};
  begin += opening.size();
  const std::size_t end = text.find(closing, begin);
  if (end == std::string::npos) return {};
  return text.substr(begin, end - begin);
}

}  // namespace

std::string ReadmeIniExample(std::size_t index) {
  const std::string readme = ReadFile(VOK_SOURCE_DIR "/README.md");
  constexpr std::string_view kFence = "```ini\n";
  std::size_t at = readme.find(kFence);
  for (std::size_t skipped = 0; at != std::string::npos && skipped < index; ++skipped)
    at = readme.find(kFence, at + kFence.size());
  if (at == std::string::npos) return {};
  return Between(readme, at, kFence, "```");
}

std::string ManPageExample(const std::string& page, const std::string& section) {
  const std::string text = ReadFile(VOK_SOURCE_DIR "/dist/man/" + page);
  const std::size_t heading = text.find(".SH " + section + "\n");
  if (heading == std::string::npos) return {};
  std::string example = Between(text, heading, ".EX\n", ".EE\n");
  const std::pair<std::string_view, std::string_view> escapes[] = {
      {"\\-", "-"}, {"\\(aq", "'"}, {"\\e", "\\"}};
  // The search goes on behind the character just written, so a backslash that came from \e is not
  // read again as the start of an escape. For the same reason \e stands last: \e- becomes \- and
  // stays so.
  for (const auto& [escape, character] : escapes)
    for (std::size_t at = example.find(escape); at != std::string::npos;
         at = example.find(escape, at + character.size()))
      example.replace(at, escape.size(), character);
  return example;
}

}  // namespace vok::testing
