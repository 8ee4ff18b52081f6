#include "platform/qt/connection_end.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vok::platform {

void ConnectionEnd::Watch(std::intptr_t descriptor) {
  Release();
  if (descriptor < 0) return;
  // Not inherited by programs started later (the browser).
  fd_ = ::fcntl(static_cast<int>(descriptor), F_DUPFD_CLOEXEC, 0);
}

bool ConnectionEnd::WasReset() const {
  if (fd_ < 0) return false;
#if defined(__linux__)
  // A reset takes the connection straight to CLOSED; an orderly close from
  // the far end leaves it in CLOSE-WAIT until this side closes too.
  tcp_info info{};
  socklen_t length = sizeof info;
  if (::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return false;
  return info.tcpi_state == TCP_CLOSE;
#else
  return false;
#endif
}

void ConnectionEnd::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace vok::platform
