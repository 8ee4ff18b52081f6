#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vok::net {

// Where the head of an answer ends, just after its blank line: after the
// first CR LF CR LF or the first LF LF, whichever comes first (a server
// that ends its lines with LF alone is read as one that ends them with CR
// LF); npos when bytes hold neither yet.
std::size_t HeadEnd(std::string_view bytes);

// Where the page files have always cut an answer's head: after the first
// CR LF CR LF anywhere in bytes, else after the first LF LF; npos when
// bytes hold neither. It differs from HeadEnd only for bytes that hold an
// LF LF before a CR LF CR LF, and keeps what a stored page holds as it was.
std::size_t ClassicHeadEnd(std::string_view bytes);

// What the head of an answer says, as far as the program reads it.
struct AnswerHead {
  // The bytes of the head, its blank line included: the body begins there.
  std::size_t size = 0;
  // The first line without its line end, and its status: the three digits
  // of "HTTP/x.y NNN ...", 0 when the line is of another form.
  std::string status_line;
  int status = 0;
  // The values of the first header of each name (the name in any letter
  // case, blanks around the value dropped, a CR ending a line wherever it
  // stands); empty when the head has none. Transfer-Encoding and Connection
  // are kept for a reader of bodies that are not ended by the close.
  std::string location;
  std::string content_type;
  std::string transfer_encoding;
  std::string connection;
  // The values of every Content-Encoding line, in their order, joined with
  // ", " (a list of codings, as a decoder reads it).
  std::string content_encoding;
  // Retry-After, for a reader that waits before it asks again (429, 503).
  std::string retry_after;
  // The first Content-Length, when it is a decimal number that fits; none
  // when the head has none or it is not such a number.
  std::optional<std::uint64_t> content_length;
};

// Reads the head at the start of answer, which ends where HeadEnd says.
// None when it has not ended in answer.
std::optional<AnswerHead> ReadAnswerHead(std::string_view answer);

// Whether body_bytes of body are all that head announced: it names a
// Content-Length, no Transfer-Encoding, and that many bytes or more came. An
// answer read to the close of a connection that then ended without TLS's
// close_notify is whole all the same when this holds.
bool AnnouncedLengthCame(const AnswerHead& head, std::uint64_t body_bytes);

// The statuses of a redirect that a modern request follows (RFC 9110,
// section 15.4): 301, 302, 303, 307 and 308. Every request is a GET, so
// 303's change of method and 307's keeping of it come to the same.
bool IsRedirectStatus(int status);

// The Location of a head that redirects: the location of a redirect status
// that names one. None for any other status and for a redirect without a
// Location, which is then stored as the page it is.
std::optional<std::string> RedirectLocation(const AnswerHead& head);

// RedirectLocation of the head at the start of answer; none when the head
// has not ended there.
std::optional<std::string> RedirectLocation(std::string_view answer);

}  // namespace vok::net
