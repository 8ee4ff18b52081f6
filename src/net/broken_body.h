#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vok::net {

// The number an ErrorRecord carries for a body that breaks its framing or
// its coding: a malformed chunk, a broken compressed stream.
inline constexpr int kBrokenBodyNumber = EBADMSG;

// The number an ErrorRecord carries for a page whose connection ended
// before the body its head announced had come.
inline constexpr int kCutShortNumber = ECONNABORTED;

// The text of that failure: how many bytes of the body came of how many
// the head announced.
inline std::string CutShortText(std::uint64_t received, std::uint64_t announced) {
  return std::string("Cut short: ")
      .append(std::to_string(received))
      .append(" of ")
      .append(std::to_string(announced))
      .append(" bytes came");
}

// The text of an answer whose head has not ended within bound bytes.
inline std::string HeadTooLongText(std::size_t bound) {
  return std::string("Answer head larger than ").append(std::to_string(bound)).append(" bytes");
}

}  // namespace vok::net
