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
// false with a one-line reason in *error for a host that can name no
// machine (net::IsHostName), a port that is no number from 1 to 65535, a proxy of another kind
// ("https://", "socks5://"), and one with a user name and password, which this program does not
// send.
bool ParseProxyServer(std::string_view text, ProxyServer* proxy, std::string* error);

// The entries of a no_proxy list as curl and wget read it: separated by
// commas or blanks, letter case ignored, a leading "*." read as ".". "*"
// alone stands for every host; an address range in CIDR form
// ("127.0.0.0/8", "fd00::/8") for every literal address in it; a port after
// a name or an address ("localhost:8443", "[::1]:8443") limits the entry to
// that port. Each entry comes back as text: the host, then ":" and the port
// when one is given (an IPv6 address then in brackets), or the range.
std::vector<std::string> ParseNoProxy(std::string_view text);

// Whether host, connected to on port, is reached directly whatever the
// proxy: no_proxy holds "*", or host itself, or a domain host lies in
// ("example.test" or ".example.test" for www.example.test), or a range the
// literal address host lies in; an entry that names a port matches that
// port alone. Letter case and a trailing dot of host are ignored.
bool BypassesProxy(const std::vector<std::string>& no_proxy, std::string_view host, int port);

}  // namespace vok::net
