/*
 * Chooses the socket class at compile time; the same platform test guards the include and the
 * construction, so both must change together.
 */
#include "platform/qt/make_socket.h"

#if defined(__unix__) || defined(__APPLE__)
#include "platform/qt/fd_socket.h"
#else
#include "platform/qt/qt_socket.h"
#endif

namespace vok::platform {

std::unique_ptr<Socket> MakeSocket(SocketOptions options) {
#if defined(__unix__) || defined(__APPLE__)
  return std::make_unique<FdSocket>(std::move(options));
#else
  return std::make_unique<QtSocket>(std::move(options));
#endif
}

}  // namespace vok::platform
