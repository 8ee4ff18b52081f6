#include "net/web_request.h"

#include "net/browser_headers.h"
#include "net/url_parts.h"
#include "net/web_address.h"

namespace vok::net {

int TargetPort(const RequestTarget& target, int configured_port) {
  if (target.port != platform::kConfiguredPort) return target.port;
  return target.tls ? DefaultPort(true) : configured_port;
}

std::string TargetAddress(const RequestTarget& target, int configured_port) {
  return WebAddressText(
      {target.tls, target.host, TargetPort(target, configured_port), target.path});
}

bool TargetOfAddress(std::string_view address, RequestTarget* target,
                     platform::ErrorRecord* error) {
  WebAddress parts;
  if (!ParseWebAddress(address, &parts, error)) return false;
  target->tls = parts.tls;
  target->host = std::move(parts.host);
  target->port = parts.port == 0 ? platform::kConfiguredPort : parts.port;
  target->path = std::move(parts.target);
  return true;
}

std::string RequestText(const RequestTarget& target, bool modern, bool proxied,
                        int configured_port) {
  const std::string host_port =
      HostAndPort(target.host, TargetPort(target, configured_port), target.tls);
  // A line break inside an address would end the request line early and let
  // the rest of the address pass for header lines; browsers drop them too.
  std::string path = modern ? EncodeRequestPath(target.path) : StripLineBreaks(target.path);
  if (proxied && !target.tls && !IsWebAddress(path))
    path = "http://" + host_port + (path.starts_with('/') ? "" : "/") + path;
  std::string text = "GET " + path + " HTTP/1.0";
  if (modern) {
    text += "\r\nHost: " + host_port + "\r\nUser-Agent: " + kUserAgent + "\r\n";
    text += kBrowserHeaderLines;
  }
  return text;
}

}  // namespace vok::net
