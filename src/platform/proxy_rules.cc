/*
 * Decides whether a connection goes through a proxy and handles the text exchanged to open a
 * tunnel. Proxy addresses and no_proxy entries are split into host and port by the same helper, so
 * brackets and IPv6 colons are treated alike in both. ParseNoProxy lowers the case of its entries,
 * and BypassesProxy relies on that, lowering only the host it compares. TunnelRequest and
 * TunnelGranted are the two halves of one exchange; sending and reading are left to the caller.
 */
#include "platform/proxy_rules.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/quoted.h"

namespace vok::platform {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // tolower is undefined for negative values other than EOF, which a plain char above 127 may be,
  // hence the cast.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// "name:port", "[v6]:port", "[v6]", "name": the host without brackets and
// the port text (empty when there is none).
void SplitAuthority(std::string_view authority, std::string_view* host, std::string_view* port) {
  *port = {};
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close != std::string_view::npos) {
      *host = authority.substr(1, close - 1);
      if (authority.substr(close + 1).starts_with(':')) *port = authority.substr(close + 2);
      return;
    }
  }
  const std::size_t colon = authority.rfind(':');
  // A bare IPv6 address has more than one colon and no port.
  if (colon != std::string_view::npos && authority.find(':') == colon) {
    *host = authority.substr(0, colon);
    *port = authority.substr(colon + 1);
    return;
  }
  *host = authority;
}

}  // namespace

bool ParseProxyServer(std::string_view text, ProxyServer* proxy, std::string* error) {
  // Kept from before the trimming and cutting, so that errors quote the address as it was given.
  const std::string_view given = text;
  text = Trimmed(text);
  if (text.empty()) {
    *proxy = ProxyServer();
    return true;
  }
  if (const std::size_t scheme = text.find("://"); scheme != std::string_view::npos) {
    if (Lower(text.substr(0, scheme)) != "http") {
      *error = "The proxy " + Quoted(given) +
               " is not an HTTP proxy; give it as HOST:PORT or http://HOST:PORT";
      return false;
    }
    text.remove_prefix(scheme + 3);
  }
  // The path goes before the "@" test, so "proxy:3128/a@b" is read as "proxy:3128" and not as
  // naming a user.
  text = text.substr(0, text.find('/'));
  if (text.find('@') != std::string_view::npos) {
    *error = "The proxy " + Quoted(given) +
             " names a user: a proxy that asks for a password is not supported";
    return false;
  }
  std::string_view host;
  std::string_view port_text;
  SplitAuthority(text, &host, &port_text);
  // The default also stands when a colon is followed by nothing, as in "proxy:".
  int port = kDefaultProxyPort;
  if (!port_text.empty()) {
    const char* end = port_text.data() + port_text.size();
    const auto [stop, ec] = std::from_chars(port_text.data(), end, port);
    const bool digits = std::all_of(port_text.begin(), port_text.end(),
                                    [](char c) { return c >= '0' && c <= '9'; });
    // Each test catches something different: "80x" stops before the end, "99999999999" overflows
    // int and sets ec, and "70000" parses but is out of range.
    if (!digits || ec != std::errc() || stop != end || port < 1 || port > 65535) {
      *error = "The proxy " + Quoted(given) + " has no port from 1 to 65535";
      return false;
    }
  }
  if (host.empty()) {
    *error = "The proxy " + Quoted(given) + " names no host";
    return false;
  }
  // *proxy is written only once everything has passed, so a failed call leaves the caller's value
  // as it was.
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
    // Two separators in a row, as in "a, b", give an empty entry between them.
    if (entry.empty()) continue;
    if (entry.starts_with("*.")) entry.remove_prefix(1);
    std::string_view host;
    std::string_view port;
    SplitAuthority(entry, &host, &port);
    if (!host.empty()) entries.push_back(Lower(host));
  }
  return entries;
}

bool BypassesProxy(const std::vector<std::string>& no_proxy, std::string_view host_text) {
  std::string host = Lower(host_text);
  // One trailing dot marks a fully qualified name; without this "example.test." would not equal
  // the entry "example.test".
  if (!host.empty() && host.back() == '.') host.pop_back();
  for (const std::string& entry : no_proxy) {
    if (entry == "*") return true;
    const std::string_view domain =
        entry.starts_with('.') ? std::string_view(entry).substr(1) : std::string_view(entry);
    if (domain.empty()) continue;
    if (host == domain) return true;
    if (host.size() > domain.size() && host.ends_with(domain) &&
        host[host.size() - domain.size() - 1] == '.')
      return true;
  }
  return false;
}

std::string TunnelRequest(const std::string& host, int port) {
  // A colon in host means an IPv6 address, which needs its brackets back to keep the port apart:
  // "::1" and 443 give "[::1]:443".
  const std::string target =
      (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
  return "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n\r\n";
}

bool TunnelGranted(std::string_view head, std::string* status_line) {
  const std::size_t line_end = head.find_first_of("\r\n");
  const std::string_view line = head.substr(0, line_end);
  *status_line = std::string(line);
  // "HTTP/1.1 200 Connection established"
  if (!line.starts_with("HTTP/")) return false;
  const std::size_t blank = line.find(' ');
  // The blank and three digits must fit: in "HTTP/1.1 200" the blank is at 8, so 12 characters are
  // the least, and the code accesses below stay in range.
  if (blank == std::string_view::npos || line.size() < blank + 4) return false;
  const std::string_view code = line.substr(blank + 1, 3);
  return code[0] == '2' && std::isdigit(static_cast<unsigned char>(code[1])) &&
         std::isdigit(static_cast<unsigned char>(code[2])) &&
         (line.size() == blank + 4 || line[blank + 4] == ' ');
}

}  // namespace vok::platform
