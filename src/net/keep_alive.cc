/*
 * Builds the request that asks for a lasting connection and interprets the answer fields that
 * decide its framing, reuse and retry. The functions keep no state; header values are compared in
 * lower case with blanks trimmed.
 */
#include "net/keep_alive.h"

#include "platform/ascii.h"
#include "platform/whole_number.h"

namespace vok::net {
namespace {

using platform::AsciiLower;
using platform::TrimLineBlanks;

// Whether the comma-separated list names token (letter case ignored).
bool ListNames(std::string_view list, std::string_view token) {
  // Only the list is lowered, so token must be passed in lower case.
  const std::string lower = AsciiLower(list);
  std::size_t start = 0;
  while (start <= lower.size()) {
    std::size_t end = lower.find(',', start);
    if (end == std::string::npos) end = lower.size();
    if (TrimLineBlanks(std::string_view(lower).substr(start, end - start)) == token) return true;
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
  // The last three characters of the request line are overwritten in place. The text must come
  // without a final line break, since the next line adds one before its own header.
  text.replace(line_end - 3, 3, "1.1");
  return text + "\r\nConnection: keep-alive\r\n\r\n";
}

bool HeadKeepsConnection(const AnswerHead& head) {
  // "close" wins even beside "keep-alive". A status line that is not HTTP/1.x keeps nothing.
  if (ListNames(head.connection, "close")) return false;
  if (head.status_line.starts_with("HTTP/1.0")) return ListNames(head.connection, "keep-alive");
  return head.status_line.starts_with("HTTP/1.");
}

bool IsChunked(const AnswerHead& head) {
  const std::string lower = AsciiLower(head.transfer_encoding);
  // Only the last coding counts: "gzip, chunked" is chunked, "chunked, gzip" is not.
  const std::size_t comma = lower.rfind(',');
  return TrimLineBlanks(std::string_view(lower).substr(
             comma == std::string::npos ? 0 : comma + 1)) == "chunked";
}

bool HasNoBody(int status) {
  return (status >= 100 && status <= 199) || status == 204 || status == 304;
}

std::optional<std::int64_t> RetryAfterMs(std::string_view value, std::int64_t max_ms) {
  if (value.empty() || value.size() > 12) return std::nullopt;
  const std::optional<std::int64_t> seconds = platform::ParseDigits<std::int64_t>(value);
  if (!seconds) return std::nullopt;
  // Compared in seconds before multiplying. With a maximum of 120000, 90 gives 90000 and 200 gives
  // 120000.
  if (*seconds > max_ms / 1000) return max_ms;
  return *seconds * 1000;
}

}  // namespace vok::net
