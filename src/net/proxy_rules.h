#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vok::net {

// An HTTP proxy: the program connects to it instead of the host it wants,
// asks it for absolute addresses ("GET http://host/path HTTP/1.0") and has
// it open tunnels for TLS connections ("CONNECT host:443"). None when the
// host is empty.
struct ProxyServer {
  std::string host;  // a name or a literal address, without brackets
  int port = 0;
  bool empty() const { return host.empty(); }
};

// The port of a proxy address that names none, as curl takes it.
inline constexpr int kDefaultProxyPort = 1080;

// Reads a proxy address as the settings, the command line and the
// http_proxy variable write it: "HOST:PORT", "HOST" (port 1080), or either
// after "http://" and before a "/". An empty text is no proxy. Returns
// false with a one-line reason in *error for a port that is no number from
// 1 to 65535, a proxy of another kind ("https://", "socks5://"), and one
// with a user name and password, which this program does not send.
bool ParseProxyServer(std::string_view text, ProxyServer* proxy, std::string* error);

// The entries of a no_proxy list as curl and wget read it: separated by
// commas or blanks, letter case ignored, a leading "*." read as ".", a port
// after the name dropped. "*" alone stands for every host.
std::vector<std::string> ParseNoProxy(std::string_view text);

// Whether host is reached directly whatever the proxy: no_proxy holds "*",
// or host itself, or a domain host lies in ("example.test" or
// ".example.test" for www.example.test). Letter case and a trailing dot of
// host are ignored.
bool BypassesProxy(const std::vector<std::string>& no_proxy, std::string_view host);

}  // namespace vok::net
