#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vok::offline {

// One image of a srcset attribute: its address and what follows it ("2x",
// "480w"), as written.
struct SrcsetCandidate {
  std::string address;
  std::string descriptors;
};

// The candidates of a srcset value, by the rules browsers parse it with:
// an address is a run of non-blank bytes (trailing commas cut off), its
// descriptors run to the next comma outside parentheses.
std::vector<SrcsetCandidate> ParseSrcset(std::string_view value);

// The value again, "address descriptors" joined by ", ".
std::string SrcsetText(const std::vector<SrcsetCandidate>& candidates);

// The index of the candidate a copy keeps when it keeps one: the first at
// density 1 (no descriptor, or "1x"), else the widest no wider than 2048
// pixels ("w"), else the narrowest, else the first. None for no candidates.
std::optional<std::size_t> ChooseCandidate(const std::vector<SrcsetCandidate>& candidates);

}  // namespace vok::offline
