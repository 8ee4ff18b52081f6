/*
 * Finds the end of an answer's head and turns the head into an AnswerHead, whose strings are
 * copies that outlive the bytes read. ReadAnswerHead asks HeadEnd for the boundary and then walks
 * the lines; AnnouncedLengthCame and RedirectLocation judge the result. Malformed parts do not
 * make the reading fail: a line without a colon is passed over, an odd status line gives 0 and an
 * odd length gives none. No state is kept between calls, so a caller may try again with more
 * bytes.
 */
#include "net/answer_head.h"

#include <iterator>

#include "platform/ascii.h"
#include "platform/whole_number.h"

namespace vok::net {
namespace {

using platform::EqualsNoCase;
using platform::TrimWhiteSpace;

// The status of "HTTP/x.y NNN ...": three digits after the first blanks;
// 0 for a line of another form.
int Status(std::string_view line) {
  if (!line.starts_with("HTTP/")) return 0;
  std::size_t at = line.find(' ');
  if (at == std::string_view::npos) return 0;
  while (at < line.size() && line[at] == ' ') ++at;
  // at is now at the first character after the blanks; for "HTTP/1.1 200 OK" it is 9, and the
  // digits are read from 9 to 11.
  if (line.size() < at + 3) return 0;
  int status = 0;
  for (std::size_t i = at; i < at + 3; ++i) {
    if (!platform::IsDigit(line[i])) return 0;
    status = status * 10 + (line[i] - '0');
  }
  // The number must stop after three digits: "HTTP/1.0 2000" gives 0, while a line that ends right
  // after "200" is accepted.
  if (line.size() > at + 3 && line[at + 3] != ' ' && line[at + 3] != '\r') return 0;
  return status;
}

std::optional<std::uint64_t> Length(std::string_view value) {
  return platform::ParseDigits<std::uint64_t>(value);
}

}  // namespace

std::size_t HeadEnd(std::string_view bytes) {
  const std::size_t crlf = bytes.find("\r\n\r\n");
  // Only the bytes before the CR LF CR LF are searched, or all of them when there is none. For
  // "A\n\nB\r\n\r\n" this gives 3, where ClassicHeadEnd gives 8.
  const std::size_t lf = bytes.substr(0, crlf).find("\n\n");
  if (lf != std::string_view::npos) return lf + 2;
  return crlf == std::string_view::npos ? crlf : crlf + 4;
}

std::size_t ClassicHeadEnd(std::string_view bytes) {
  const std::size_t crlf = bytes.find("\r\n\r\n");
  if (crlf != std::string_view::npos) return crlf + 4;
  const std::size_t lf = bytes.find("\n\n");
  if (lf != std::string_view::npos) return lf + 2;
  return std::string_view::npos;
}

std::optional<AnswerHead> ReadAnswerHead(std::string_view answer) {
  const std::size_t end = HeadEnd(answer);
  if (end == std::string_view::npos) return std::nullopt;
  AnswerHead read;
  read.size = end;
  std::string_view head = answer.substr(0, end);
  std::size_t line_end = head.find('\n');
  const std::string_view first = head.substr(0, line_end);
  read.status_line = std::string(first.substr(0, first.find('\r')));
  read.status = Status(TrimWhiteSpace(first));
  // Which of location, content-type, transfer-encoding, connection,
  // retry-after and content-length a line has given yet: the first of each
  // counts.
  bool seen[6] = {};
  // Each turn first drops the line before it with its LF. The blank line that closes the head has
  // no colon and is skipped like any other such line; the walk stops when no LF is left.
  while (line_end != std::string_view::npos) {
    head.remove_prefix(line_end + 1);
    line_end = head.find('\n');
    // A CR ends a line wherever it stands: a bare one in a value would
    // otherwise stay part of it.
    std::string_view line = head.substr(0, line_end);
    line = line.substr(0, line.find('\r'));
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = TrimWhiteSpace(line.substr(colon + 1));
    // Handled apart from the table below because repeats add up here: lines with "gzip" and "br"
    // give "gzip, br". An empty value is left out so that it adds no stray comma.
    if (EqualsNoCase(name, "content-encoding") && !value.empty())
      read.content_encoding.append(read.content_encoding.empty() ? "" : ", ").append(value);
    // A row's place here is its index in seen, so a row added to this table needs a larger seen.
    const struct {
      std::string_view name;
      std::string* value;
    } kept[] = {
        {"location", &read.location},
        {"content-type", &read.content_type},
        {"transfer-encoding", &read.transfer_encoding},
        {"connection", &read.connection},
        {"retry-after", &read.retry_after},
        {"content-length", nullptr},
    };
    for (std::size_t i = 0; i < std::size(kept); ++i) {
      if (seen[i] || !EqualsNoCase(name, kept[i].name)) continue;
      // The name is marked before its value is judged, so a first Content-Length that is not a
      // number leaves none, even if a later line has a good one.
      seen[i] = true;
      if (kept[i].value != nullptr)
        *kept[i].value = std::string(value);
      else
        read.content_length = Length(value);
    }
  }
  return read;
}

bool AnnouncedLengthCame(const AnswerHead& head, std::uint64_t body_bytes) {
  return head.content_length && head.transfer_encoding.empty() &&
         body_bytes >= *head.content_length;
}

bool IsRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::optional<std::string> RedirectLocation(const AnswerHead& head) {
  if (!IsRedirectStatus(head.status) || head.location.empty()) return std::nullopt;
  return head.location;
}

std::optional<std::string> RedirectLocation(std::string_view answer) {
  const std::optional<AnswerHead> head = ReadAnswerHead(answer);
  if (!head) return std::nullopt;
  return RedirectLocation(*head);
}

}  // namespace vok::net
