#pragma once

#include <string>
#include <string_view>

namespace vok::net {

// The most bytes of a proxy's answer to a tunnel request that are read
// while its head has not ended; a longer one is a refusal.
inline constexpr std::size_t kMaxTunnelAnswerBytes = 16 * 1024;

// The request that asks a proxy for a tunnel to host:port (RFC 9110,
// section 9.3.6), ended by its blank line.
std::string TunnelRequest(const std::string& host, int port);

// What a proxy's answer to a tunnel request says: true for a 2xx status.
// head is the answer up to and including its blank line (HeadEnd: lines
// ended by CR LF or by LF alone); *status_line gets its first line either
// way.
bool TunnelGranted(std::string_view head, std::string* status_line);

}  // namespace vok::net
