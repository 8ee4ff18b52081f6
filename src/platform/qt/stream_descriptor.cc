/*
 * Makes non-blocking stream sockets, turns Qt addresses into the system's form and asks the kernel
 * whether a TCP connection was reset. The functions share no state and tell failure by their
 * return value, OpenStream with errno as well.
 */
#include "platform/qt/stream_descriptor.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace vok::platform {

int OpenStream(int family) {
#if defined(SOCK_NONBLOCK) && defined(SOCK_CLOEXEC)
  return ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
#else
  const int fd = ::socket(family, SOCK_STREAM, 0);
  // Here the two settings need calls of their own; if either fails the descriptor is closed, so
  // the caller gets a fully set up socket or -1.
  if (fd >= 0 && (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0 ||
                  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0)) {
    // close() may change errno, and the caller needs the error of the fcntl that failed.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return fd;
#endif
}

bool ToSockAddr(const QHostAddress& address, int port, sockaddr_storage* storage,
                socklen_t* length) {
  *storage = {};
  if (address.protocol() == QAbstractSocket::IPv4Protocol) {
    auto* in = reinterpret_cast<sockaddr_in*>(storage);
    in->sin_family = AF_INET;
    in->sin_port = htons(static_cast<std::uint16_t>(port));
    in->sin_addr.s_addr = htonl(address.toIPv4Address());
    *length = sizeof(sockaddr_in);
    return true;
  }
  if (address.protocol() == QAbstractSocket::IPv6Protocol) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(storage);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(static_cast<std::uint16_t>(port));
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    // These bytes are in network order already.
    std::memcpy(&in6->sin6_addr, bytes.c, sizeof bytes.c);
    *length = sizeof(sockaddr_in6);
    return true;
  }
  return false;
}

bool StreamResetByPeer(int fd) {
#if defined(TCP_INFO)
  tcp_info info{};
  socklen_t size = sizeof info;
  // A close by the far end leaves the connection waiting for this end's
  // close (CLOSE_WAIT); a reset ends it at once.
  return ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_state == TCP_CLOSE;
#else
  (void)fd;
  // Without TCP_INFO a reset cannot be told from a close.
  return false;
#endif
}

}  // namespace vok::platform
