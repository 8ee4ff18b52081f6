#include "net/keep_alive.h"

#include <cctype>

namespace vok::net {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Whether the comma-separated list names token (letter case ignored).
bool ListNames(std::string_view list, std::string_view token) {
  const std::string lower = Lower(list);
  std::size_t start = 0;
  while (start <= lower.size()) {
    std::size_t end = lower.find(',', start);
    if (end == std::string::npos) end = lower.size();
    if (TrimBlanks(std::string_view(lower).substr(start, end - start)) == token) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string KeepAliveRequestText(const RequestTarget& target, bool proxied, int configured_port) {
  std::string text = RequestText(target, true, proxied, configured_port);
  // The modern request of RequestText, on HTTP/1.1: its request line ends
  // with the version, and its path holds no line break.
  const std::size_t line_end = text.find("\r\n");
  text.replace(line_end - 3, 3, "1.1");
  return text + "\r\nConnection: keep-alive\r\n\r\n";
}

bool HeadKeepsConnection(const AnswerHead& head) {
  if (ListNames(head.connection, "close")) return false;
  if (head.status_line.starts_with("HTTP/1.0")) return ListNames(head.connection, "keep-alive");
  return head.status_line.starts_with("HTTP/1.");
}

bool IsChunked(const AnswerHead& head) {
  const std::string lower = Lower(head.transfer_encoding);
  const std::size_t comma = lower.rfind(',');
  return TrimBlanks(std::string_view(lower).substr(comma == std::string::npos ? 0 : comma + 1)) ==
         "chunked";
}

bool HasNoBody(int status) {
  return (status >= 100 && status <= 199) || status == 204 || status == 304;
}

std::optional<std::int64_t> RetryAfterMs(std::string_view value, std::int64_t max_ms) {
  if (value.empty() || value.size() > 12) return std::nullopt;
  std::int64_t seconds = 0;
  for (char c : value) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    seconds = seconds * 10 + (c - '0');
  }
  if (seconds > max_ms / 1000) return max_ms;
  return seconds * 1000;
}

}  // namespace vok::net
