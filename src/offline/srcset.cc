/*
 * Reads a srcset value into candidates, writes candidates back as text, and picks the one to keep
 * when only one can be. The choice is an index into the parsed list, so a caller needs that list
 * to get at the address.
 */
#include "offline/srcset.h"

#include <charconv>

#include "platform/ascii.h"

namespace vok::offline {
namespace {

using platform::IsHtmlSpace;

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsHtmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsHtmlSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The width a "480w" descriptor names, or none.
std::optional<long> Width(std::string_view descriptors) {
  // "480w" gives 480. The number must fill everything before the final 'w', so "1.5w" and "480w
  // 2x" give none.
  descriptors = Trim(descriptors);
  if (descriptors.size() < 2 || descriptors.back() != 'w') return std::nullopt;
  long width = 0;
  const auto [end, ec] =
      std::from_chars(descriptors.data(), descriptors.data() + descriptors.size() - 1, width);
  if (ec != std::errc() || end != descriptors.data() + descriptors.size() - 1) return std::nullopt;
  return width;
}

constexpr long kWidest = 2048;

}  // namespace

std::vector<SrcsetCandidate> ParseSrcset(std::string_view value) {
  std::vector<SrcsetCandidate> candidates;
  std::size_t at = 0;
  while (at < value.size()) {
    while (at < value.size() && (IsHtmlSpace(value[at]) || value[at] == ',')) ++at;
    if (at >= value.size()) break;
    // The address runs to the next blank, so a comma inside it stays: "a.png,b.png 2x" is one
    // candidate, "a.png, b.png 2x" is two.
    const std::size_t start = at;
    while (at < value.size() && !IsHtmlSpace(value[at])) ++at;
    std::string_view address = value.substr(start, at - start);
    SrcsetCandidate candidate;
    if (address.ends_with(',')) {
      while (address.ends_with(',')) address.remove_suffix(1);
    } else {
      const std::size_t descriptors_start = at;
      int depth = 0;
      // A comma within parentheses does not end the descriptors.
      while (at < value.size() && (value[at] != ',' || depth > 0)) {
        if (value[at] == '(') ++depth;
        if (value[at] == ')' && depth > 0) --depth;
        ++at;
      }
      candidate.descriptors =
          std::string(Trim(value.substr(descriptors_start, at - descriptors_start)));
      if (at < value.size()) ++at;
    }
    candidate.address = std::string(address);
    if (!candidate.address.empty()) candidates.push_back(std::move(candidate));
  }
  return candidates;
}

std::string SrcsetText(const std::vector<SrcsetCandidate>& candidates) {
  std::string text;
  for (const SrcsetCandidate& candidate : candidates) {
    // The blank is needed: without it ParseSrcset would read "a.png,b.png" as one address.
    if (!text.empty()) text += ", ";
    text += candidate.address;
    if (!candidate.descriptors.empty()) text += " " + candidate.descriptors;
  }
  return text;
}

std::optional<std::size_t> ChooseCandidate(const std::vector<SrcsetCandidate>& candidates) {
  if (candidates.empty()) return std::nullopt;
  std::optional<std::size_t> widest;
  std::optional<std::size_t> narrowest;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const std::string_view descriptors = Trim(candidates[i].descriptors);
    // Wins at once, even over a width met earlier.
    if (descriptors.empty() || descriptors == "1x") return i;
    if (const auto width = Width(descriptors)) {
      // Both indexes are set only where Width gave a number, so it can be dereferenced here. From
      // 480w, 1024w and 4096w this takes 1024w.
      if (*width <= kWidest && (!widest || *width > *Width(candidates[*widest].descriptors)))
        widest = i;
      if (!narrowest || *width < *Width(candidates[*narrowest].descriptors)) narrowest = i;
    }
  }
  if (widest) return widest;
  // Each width is above kWidest: of 4096w and 3000w, 3000w is taken.
  if (narrowest) return narrowest;
  // No width could be read, as with "2x, 3x": the first candidate.
  return 0;
}

}  // namespace vok::offline
