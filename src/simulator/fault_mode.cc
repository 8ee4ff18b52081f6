/*
 * Keeps the names and descriptions of the fault modes in one table and looks them up in both
 * directions by a linear search.
 */
#include "simulator/fault_mode.h"

#include <array>

namespace vok::simulator {
namespace {

// kNone has no row, which is why "none" does not parse. Raise the count with each new row: with
// too few rows the rest would be kNone with an empty name, and an empty name would then parse.
constexpr std::array<FaultModeInfo, 12> kModes = {{
    {FaultMode::kClose, "close", "connection reset at once"},
    {FaultMode::kStall, "stall", "accepted and never answered"},
    {FaultMode::kSlow, "slow", "answered one byte at a time"},
    {FaultMode::kReset, "reset", "connection reset in the middle of the body"},
    {FaultMode::kEndless, "endless", "a body that never ends"},
    {FaultMode::kEndlessHeader, "endless-header", "a header that never ends"},
    {FaultMode::kBinary, "binary", "NUL and 8-bit bytes"},
    {FaultMode::kCrOnly, "cr", "CR-only line ends"},
    {FaultMode::kLfOnly, "lf", "LF-only line ends"},
    {FaultMode::kHuge, "huge", "a huge body"},
    {FaultMode::kEmpty, "empty", "an empty answer"},
    {FaultMode::kCut, "cut", "cut off half-way"},
}};

}  // namespace

std::span<const FaultModeInfo> FaultModes() { return kModes; }

std::optional<FaultMode> ParseFaultMode(std::string_view name) {
  for (const FaultModeInfo& info : kModes) {
    // The match is exact and minds case; ParseSearchTerm lowers its words before it asks.
    if (info.name == name) return info.mode;
  }
  return std::nullopt;
}

std::string_view FaultModeName(FaultMode mode) {
  for (const FaultModeInfo& info : kModes) {
    if (info.mode == mode) return info.name;
  }
  // Reached for kNone, which the table does not hold.
  return "none";
}

}  // namespace vok::simulator
