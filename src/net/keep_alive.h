#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/answer_head.h"
#include "net/web_request.h"

namespace vok::net {

// The request of one GET on a connection that is to be kept for the next
// one: the request line with HTTP/1.1 (RFC 9112), the Host header, the
// User-Agent and "Connection: keep-alive", ended by the blank line. The
// path is encoded as a modern request's, and through a proxy (proxied) the
// request line carries the absolute address, as RequestText makes it.
std::string KeepAliveRequestText(const RequestTarget& target, bool proxied, int configured_port);

// Whether the connection that carried the answer of head may carry the
// next request as far as the head says: not when its Connection header
// names "close", nor for an HTTP/1.0 answer that does not name
// "keep-alive" (RFC 9112, section 9.3). The body's framing decides too: a
// body read to the close ends the connection.
bool HeadKeepsConnection(const AnswerHead& head);

// True when the last transfer coding of head is chunked (RFC 9112, section
// 6.1).
bool IsChunked(const AnswerHead& head);

// True for an answer that never has a body whatever its head says: 1xx,
// 204 and 304 (RFC 9112, section 6.3).
bool HasNoBody(int status);

// The wait a Retry-After value asks for, in ms: delay-seconds, at most
// max_ms; none for an empty value, a date, or anything else.
std::optional<std::int64_t> RetryAfterMs(std::string_view value, std::int64_t max_ms);

}  // namespace vok::net
