/*
 * Reads a proxy's reply to a tunnel request from the socket and turns it into success or an error
 * text. ReadTunnelAnswer is called again with the same head after kMore, as the bytes already
 * taken are kept there; TunnelOpened then judges the final result.
 */
#include "platform/qt/tunnel_answer.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "net/answer_head.h"
#include "net/tunnel.h"

namespace vok::platform {

TunnelRead ReadTunnelAnswer(int fd, std::string* head, int* failure) {
  char peek[4096];
  for (;;) {
    // MSG_PEEK leaves the bytes in the system's buffer, so those after the head stay for the TLS
    // layer.
    const ssize_t n = ::recv(fd, peek, sizeof peek, MSG_PEEK);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return TunnelRead::kMore;
    if (n < 0) {
      *failure = errno;
      return TunnelRead::kFailed;
    }
    if (n == 0) return TunnelRead::kClosed;
    const std::string_view seen(peek, static_cast<std::size_t>(n));
    // The blank line may straddle what was taken before and this look.
    const std::size_t kept = std::min<std::size_t>(head->size(), 3);
    const std::string joined = head->substr(head->size() - kept) + std::string(seen);
    const std::size_t end = net::HeadEnd(joined);
    // The kept bytes were taken earlier and must not be counted again. If head ends in CR LF CR
    // and LF plus TLS bytes arrive, end is 4, kept is 3 and just 1 byte is taken.
    const std::size_t take = end == std::string::npos ? seen.size() : end - kept;
    const ssize_t got = ::recv(fd, peek, take, 0);
    if (got < 0) {
      *failure = errno;
      return TunnelRead::kFailed;
    }
    head->append(peek, static_cast<std::size_t>(got));
    if (end != std::string::npos || head->size() > net::kMaxTunnelAnswerBytes)
      return TunnelRead::kEnded;
  }
}

bool TunnelOpened(TunnelRead read, const std::string& head, int failure, const std::string& host,
                  int port, ErrorRecord* error) {
  const std::string proxy = "The proxy";
  const std::string where = host + ":" + std::to_string(port);
  if (read == TunnelRead::kFailed) {
    error->Set(proxy + ": " + std::strerror(failure), failure);
    return false;
  }
  if (read == TunnelRead::kClosed) {
    error->Set(proxy + " closed the connection instead of opening a tunnel to " + where,
               ECONNABORTED);
    return false;
  }
  std::string status_line;
  // A head past the bound is refused even if it would grant the tunnel.
  if (head.size() > net::kMaxTunnelAnswerBytes || !net::TunnelGranted(head, &status_line)) {
    error->Set(proxy + " refused a tunnel to " + where + ": " + status_line.substr(0, 200),
               ECONNREFUSED);
    return false;
  }
  return true;
}

}  // namespace vok::platform
