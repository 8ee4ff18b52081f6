#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace vok::simulator {

// The ways the simulator can misbehave on purpose. A page path of the form
// "/fault/NAME/..." is answered in mode NAME; a result-page request whose
// search term holds the word "fault-NAME" answers its result page in that
// mode; the server option accept_fault applies close or stall to every
// connection as soon as it is accepted, before anything is read.
enum class FaultMode {
  kNone,           // a well-behaved answer
  kClose,          // reset the connection at once, nothing sent
  kStall,          // keep the connection open and never answer
  kSlow,           // the whole answer, one byte per delay
  kReset,          // the header and part of the body, then a reset
  kEndless,        // the header, then a body that never ends
  kEndlessHeader,  // header lines without end, never a blank line
  kBinary,         // a body holding NUL and every other byte value
  kCrOnly,         // header and body with CR alone as line end
  kLfOnly,         // header and body with LF alone as line end
  kHuge,           // a body of huge_bytes (2 GiB by default), streamed
  kEmpty,          // a clean close without a single byte
  kCut,            // the answer cut off half-way through its markers
};

struct FaultModeInfo {
  FaultMode mode;
  std::string_view name;  // as written in paths and terms
  std::string_view what;  // what the answer does, for titles and help
};

// Every mode but kNone, in the order above.
std::span<const FaultModeInfo> FaultModes();

// The mode of a name ("slow", "endless-header"); none for an unknown name
// and for "none".
std::optional<FaultMode> ParseFaultMode(std::string_view name);

std::string_view FaultModeName(FaultMode mode);

}  // namespace vok::simulator
