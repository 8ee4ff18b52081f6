#pragma once

#include <string>
#include <string_view>

#include "platform/error_record.h"
#include "platform/socket.h"

namespace vok::net {

// A modern request follows at most this many redirects; the next one fails
// the request.
inline constexpr int kMaxRedirects = 5;
// The User-Agent header of a modern request.
inline constexpr const char* kUserAgent = "Vok/" VOK_VERSION;

// Where one GET goes and what it asks for.
struct RequestTarget {
  bool tls = false;
  std::string host;  // a name or a literal address, without brackets
  // kConfiguredPort: the port every connection takes that names none, or
  // 443 over TLS.
  int port = platform::kConfiguredPort;
  // As the request line carries it: for a classic request as the link or
  // the service gives it, for a modern one the target of ParseWebAddress.
  std::string path;
};

// The port the target's connection goes to.
int TargetPort(const RequestTarget& target, int configured_port);

// The target's absolute address, "http://" or "https://", the host, the
// port unless it is the scheme's own, and the path.
std::string TargetAddress(const RequestTarget& target, int configured_port);

// The target of an absolute http:// or https:// address, for a modern
// request; fails as ParseWebAddress does.
bool TargetOfAddress(std::string_view address, RequestTarget* target, platform::ErrorRecord* error);

// The request for target, without the blank line that ends it (the
// transport adds it): "GET ", the path, " HTTP/1.0" (RFC 1945). A classic
// request is that line alone, with tab, CR and LF dropped from the path. A
// modern one has the path's bytes that cannot stand in a request line
// encoded (EncodeRequestPath) and carries the Host header (RFC 9110,
// section 7.2), "User-Agent: Vok/" and the version, and the Accept,
// Accept-Language and Accept-Encoding lines of a browser
// (kBrowserHeaderLines), whose codings the answer's reader undoes. On a connection to a
// proxy (proxied, never for TLS, which goes through a tunnel) the request
// line carries the absolute address, "GET http://host:port/path HTTP/1.0";
// a path that is an absolute address already stays as it is.
std::string RequestText(const RequestTarget& target, bool modern, bool proxied,
                        int configured_port);

}  // namespace vok::net
