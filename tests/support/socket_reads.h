#pragma once

#include <string>

#include "platform/socket.h"

namespace vok::testing {

// Receives blocks of at most max_bytes until the far end closes, appending
// them to *all; false with the reason in *error when a receive fails.
inline bool ReceiveToEnd(platform::Socket& socket, std::string* all, platform::ErrorRecord* error,
                         int timeout_ms = 30000, std::size_t max_bytes = 4096) {
  std::string block;
  for (;;) {
    if (!socket.Receive(&block, max_bytes, timeout_ms, error)) return false;
    if (block.empty()) return true;
    all->append(block);
  }
}

}  // namespace vok::testing
