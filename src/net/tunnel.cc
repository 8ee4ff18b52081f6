#include "net/tunnel.h"

#include <optional>

#include "net/answer_head.h"

namespace vok::net {

std::string TunnelRequest(const std::string& host, int port) {
  const std::string target =
      (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
  return "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n\r\n";
}

bool TunnelGranted(std::string_view head, std::string* status_line) {
  const std::optional<AnswerHead> read = ReadAnswerHead(head);
  if (!read) {
    *status_line = std::string(head.substr(0, head.find_first_of("\r\n")));
    return false;
  }
  *status_line = read->status_line;
  // "HTTP/1.1 200 Connection established"
  return read->status >= 200 && read->status <= 299;
}

}  // namespace vok::net
