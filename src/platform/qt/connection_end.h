#pragma once

#include <cstdint>

namespace vok::platform {

// Tells how the far end ended a TCP connection: an orderly close (FIN) or a
// reset (RST). The Qt socket layer reports both as "remote host closed" and
// lets go of its descriptor at once, so a reset in the middle of an answer
// would pass for its end. This keeps a second descriptor of the same
// connection, which holds the connection's state until Release().
//
// While a descriptor is held the connection is not closed towards the far
// end even when the socket layer has closed its own; Release() closes it.
class ConnectionEnd {
 public:
  ConnectionEnd() = default;
  ~ConnectionEnd() { Release(); }

  ConnectionEnd(const ConnectionEnd&) = delete;
  ConnectionEnd& operator=(const ConnectionEnd&) = delete;

  // Starts watching the connection of descriptor (a connected TCP socket).
  // Releases the one watched before. Nothing is watched when the descriptor
  // cannot be duplicated; WasReset() is then false.
  void Watch(std::intptr_t descriptor);

  // True when the connection watched has been reset by the far end.
  bool WasReset() const;

  // Stops watching and closes the second descriptor; harmless when none.
  void Release();

 private:
  int fd_ = -1;
};

}  // namespace vok::platform
