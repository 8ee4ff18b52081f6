/*
 * Drives IPv4 loopback sockets by hand, in two styles. Exchange works without blocking from the
 * start: a write notifier reports the end of the connect, a read notifier then collects the
 * answer, and the callbacks fill one result before they quit its local event loop. HeldClient
 * connects and sends blocking in its constructor, then turns non-blocking; its later reads go
 * through ReadOnce, which gathers bytes in received_ and latches ended_.
 */
#include "exchange.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>

namespace vok::simulator::testing {

Exchanged Exchange(int port, const std::string& request, int max_ms, std::size_t max_bytes) {
  Exchanged result;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    result.error = true;
    result.error_number = errno;
    return result;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);

  QEventLoop loop;
  QTimer bound;
  bound.setSingleShot(true);
  QObject::connect(&bound, &QTimer::timeout, &loop, [&] {
    result.timed_out = true;
    loop.quit();
  });
  // A reset sets only its own flag and leaves error_number at 0; other failures keep their errno.
  const auto fail = [&](int number) {
    if (number == ECONNRESET) {
      result.reset = true;
    } else {
      result.error = true;
      result.error_number = number;
    }
    loop.quit();
  };

  QSocketNotifier writable(fd, QSocketNotifier::Write);
  QSocketNotifier readable(fd, QSocketNotifier::Read);
  readable.setEnabled(false);
  QObject::connect(&writable, &QSocketNotifier::activated, &loop, [&] {
    // A connected socket stays writable while its send buffer has room, so a notifier left on
    // would fire again and send the request twice.
    writable.setEnabled(false);
    int pending = 0;
    socklen_t length = sizeof pending;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &length);
    // The outcome of a non-blocking connect waits in SO_ERROR: 0 once connected, ECONNREFUSED when
    // nothing listens on the port.
    if (pending != 0) return fail(pending);
    if (!request.empty() && ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) < 0) {
      return fail(errno);
    }
    readable.setEnabled(true);
  });
  QObject::connect(&readable, &QSocketNotifier::activated, &loop, [&] {
    char buffer[65536];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) fail(errno);
      return;
    }
    if (n == 0) {
      result.closed = true;
      loop.quit();
      return;
    }
    ++result.reads;
    result.bytes.append(buffer, static_cast<std::size_t>(n));
    // Checked after the append, so bytes can exceed the bound: with max_bytes 10, a first read of
    // 4096 bytes keeps all 4096.
    if (result.bytes.size() >= max_bytes) {
      result.bound_reached = true;
      loop.quit();
    }
  });
  bound.start(max_ms);
  loop.exec();
  // The notifiers outlive the descriptor until the return, so they are switched off before its
  // number is freed for reuse.
  writable.setEnabled(false);
  readable.setEnabled(false);
  ::close(fd);
  return result;
}

Exchanged Get(int port, const std::string& path, int max_ms, std::size_t max_bytes) {
  return Exchange(port, "GET " + path + " HTTP/1.0\r\n\r\n", max_ms, max_bytes);
}

std::string BodyOf(const std::string& answer) {
  // In "HTTP/1.0 200 OK\r\n\r\nhi" the blank line is found at 15, and the body starts at 15 + 4 =
  // 19.
  const std::size_t end = answer.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

void RunEvents(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

HeldClient::HeldClient(int port, const std::string& request, int receive_buffer,
                       const std::string& from) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd_ < 0) return;
  // Set before connecting, because TCP settles its window scaling in the handshake.
  if (receive_buffer > 0)
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  // The local port stays 0, so the system picks a free one. A failure here or below leaves fd_ at
  // -1, which connected() reports.
  if (!from.empty()) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (::inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 ||
        ::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
      Close();
      return;
    }
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) !=
          static_cast<ssize_t>(request.size())) {
    Close();
    return;
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

bool HeldClient::Send(const std::string& bytes) {
  return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                         static_cast<ssize_t>(bytes.size());
}

// A clean close and a reset both count as ended. Finding nothing to read does not, and leaves
// received_ unchanged.
bool HeldClient::ReadOnce() {
  if (fd_ < 0 || ended_) return ended_;
  char buffer[65536];
  const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
  if (n > 0) {
    received_.append(buffer, static_cast<std::size_t>(n));
  } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    ended_ = true;
  }
  return ended_;
}

const std::string& HeldClient::ReadNow() {
  while (fd_ >= 0 && !ended_) {
    const std::size_t before = received_.size();
    // One read takes at most 65536 bytes, so 100000 waiting bytes need at least two; a read that
    // adds nothing ends the loop.
    if (ReadOnce() || received_.size() == before) break;
  }
  return received_;
}

bool HeldClient::EndedWithin(int max_ms) {
  if (fd_ < 0) return false;
  // An end that has already arrived is reported without entering the loop.
  if (ReadOnce()) return true;
  QEventLoop loop;
  QSocketNotifier readable(fd_, QSocketNotifier::Read);
  QObject::connect(&readable, &QSocketNotifier::activated, &loop, [&] {
    if (ReadOnce()) loop.quit();
  });
  // With loop as its context, the timer is dropped if the connection ends first and loop is
  // destroyed.
  QTimer::singleShot(max_ms, &loop, &QEventLoop::quit);
  loop.exec();
  readable.setEnabled(false);
  return ended_;
}

void HeldClient::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  // Makes a second Close, such as the destructor's, do nothing; received_ is kept.
  fd_ = -1;
}

}  // namespace vok::simulator::testing
