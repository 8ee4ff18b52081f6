#pragma once

#include <memory>

#include "platform/qt/socket_options.h"
#include "platform/socket.h"

namespace vok::platform {

// The platform's socket for the programs: FdSocket over the system's own
// sockets where they are POSIX, QtSocket elsewhere.
std::unique_ptr<Socket> MakeSocket(SocketOptions options);

}  // namespace vok::platform
