#pragma once

#include <string>

#include "platform/error_record.h"

namespace vok::platform {

// Where the read of a proxy's answer to a tunnel request stands.
enum class TunnelRead {
  kMore,    // the head has not ended and nothing more is there now
  kEnded,   // the head has ended, or grown past its bound
  kClosed,  // the proxy closed the connection first
  kFailed,  // the system failed the read; errno in *failure
};

// Takes what has arrived of the answer on fd, a non-blocking socket, into
// *head, up to its blank line (net::HeadEnd: lines ended by CR LF or by LF
// alone) and not a byte further: what follows belongs to the encrypted
// stream, which a layer above reads from another descriptor. A look at what
// has arrived tells how much to take.
TunnelRead ReadTunnelAnswer(int fd, std::string* head, int* failure);

// What the answer read by ReadTunnelAnswer says: true when the proxy opened
// the tunnel to host:port, else false with the reason in *error.
bool TunnelOpened(TunnelRead read, const std::string& head, int failure, const std::string& host,
                  int port, ErrorRecord* error);

}  // namespace vok::platform
