/*
 * Reads the proxy address and the list of hosts exempt from it, and decides for a host and port
 * whether the proxy is skipped. ParseNoProxy brings the entries into the lower-case text form that
 * BypassesProxy expects and parses again at each query. Hosts are matched as written and never
 * resolved, so address ranges apply to literal addresses alone.
 */
#include "net/proxy_rules.h"

#include <algorithm>
#include <optional>

#include "net/host_port.h"
#include "net/ip_address.h"
#include "platform/ascii.h"
#include "platform/quoted.h"

namespace vok::net {
namespace {

using platform::AsciiLower;
using platform::Quoted;
using platform::TrimWhiteSpace;

}  // namespace

// On failure *proxy keeps its former value, as it is written only after every check; an empty text
// resets it.
bool ParseProxyServer(std::string_view text, ProxyServer* proxy, std::string* error) {
  const std::string_view given = text;
  text = TrimWhiteSpace(text);
  if (text.empty()) {
    *proxy = ProxyServer();
    return true;
  }
  if (const std::size_t scheme = text.find("://"); scheme != std::string_view::npos) {
    if (AsciiLower(text.substr(0, scheme)) != "http") {
      *error = "The proxy " + Quoted(given) +
               " is not an HTTP proxy; give it as HOST:PORT or http://HOST:PORT";
      return false;
    }
    text.remove_prefix(scheme + 3);
  }
  // The scheme has to be gone by now, or its own slashes would end the text. Cutting here also
  // means that an "@" in a path is not taken for a user name.
  text = text.substr(0, text.find('/'));
  if (text.find('@') != std::string_view::npos) {
    *error = "The proxy " + Quoted(given) +
             " names a user: a proxy that asks for a password is not supported";
    return false;
  }
  std::string_view host;
  std::string_view port_text;
  if (!ReadHostPort(text, &host, &port_text)) {
    *error = "The proxy " + Quoted(given) + " is not HOST:PORT";
    return false;
  }
  // "proxy.test" keeps this default, while "proxy.test:8080" replaces it.
  int port = kDefaultProxyPort;
  if (!port_text.empty()) {
    const std::optional<int> number = ReadPortNumber(port_text);
    if (!number) {
      *error = "The proxy " + Quoted(given) + " has no port from 1 to 65535";
      return false;
    }
    port = *number;
  }
  if (host.empty()) {
    *error = "The proxy " + Quoted(given) + " names no host";
    return false;
  }
  if (!IsHostName(host)) {
    *error = "The proxy " + Quoted(given) + " names no host that can be reached: " + Quoted(host);
    return false;
  }
  proxy->host = std::string(host);
  proxy->port = port;
  return true;
}

std::vector<std::string> ParseNoProxy(std::string_view text) {
  std::vector<std::string> entries;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find_first_of(", \t\r\n", at);
    std::string_view entry = text.substr(at, end == std::string_view::npos ? end : end - at);
    at = end == std::string_view::npos ? text.size() : end + 1;
    // Neighbouring separators, as in ", ", leave empty pieces between them.
    if (entry.empty()) continue;
    // Only the star goes: "*.example.test" becomes ".example.test", and a lone "*" stays whole.
    if (entry.starts_with("*.")) entry.remove_prefix(1);
    // Ranges are recognised before the host and port split, since the colons of "fd00::/8" do not
    // mark a port.
    if (ReadAddressRange(entry)) {
      entries.push_back(AsciiLower(entry));
      continue;
    }
    std::string_view host = entry;
    std::string_view port;
    // An entry that is no host part is kept as written: it matches nothing
    // a link could name, and drops no other entry.
    ReadHostPort(entry, &host, &port);
    if (host.empty()) continue;
    std::string kept = AsciiLower(host);
    // A host containing colons gets its brackets back, so that "[::1]:8443" can be split again
    // later.
    if (!port.empty())
      kept =
          (kept.find(':') != std::string::npos ? "[" + kept + "]" : kept) + ":" + std::string(port);
    entries.push_back(std::move(kept));
  }
  return entries;
}

// Entries must already be in lower case, as ParseNoProxy leaves them; only the host is lowered
// here.
bool BypassesProxy(const std::vector<std::string>& no_proxy, std::string_view host_text, int port) {
  std::string host = AsciiLower(host_text);
  if (!host.empty() && host.back() == '.') host.pop_back();
  const std::optional<IpAddress> literal = ReadIpAddress(host);
  for (const std::string& entry : no_proxy) {
    if (entry == "*") return true;
    if (const std::optional<AddressRange> range = ReadAddressRange(entry)) {
      if (literal && InRange(*range, *literal)) return true;
      continue;
    }
    std::string_view name = entry;
    std::string_view port_text;
    if (!ReadHostPort(entry, &name, &port_text)) continue;
    // An unreadable port gives an empty optional, which equals no number, so such an entry is
    // passed over.
    if (!port_text.empty() && ReadPortNumber(port_text) != port) continue;
    if (literal) {
      const std::optional<IpAddress> same = ReadIpAddress(name);
      if (same && same->bytes == literal->bytes) return true;
      continue;
    }
    // With the dot removed, ".example.test" matches example.test itself as well as the hosts below
    // it.
    const std::string_view domain = name.starts_with('.') ? name.substr(1) : name;
    if (domain.empty()) continue;
    if (host == domain) return true;
    if (host.size() > domain.size() && host.ends_with(domain) &&
        host[host.size() - domain.size() - 1] == '.')
      return true;
  }
  return false;
}

}  // namespace vok::net
