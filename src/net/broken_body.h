#pragma once

#include <cerrno>

namespace vok::net {

// The number an ErrorRecord carries for a body that breaks its framing or
// its coding: a malformed chunk, a broken compressed stream.
inline constexpr int kBrokenBodyNumber = EBADMSG;

}  // namespace vok::net
