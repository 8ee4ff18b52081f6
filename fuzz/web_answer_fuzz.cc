// Feeds arbitrary answers to what a modern request reads of a server's or a
// proxy's answer: the Location of a redirect, the address it resolves to,
// the proxy's answer to a tunnel request. Input: an answer, then after a NUL
// byte (when there is one) the address of the page it answers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/answer_head.h"
#include "net/proxy_rules.h"
#include "net/tunnel.h"
#include "net/web_address.h"
#include "net/web_request.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

bool HoldsLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vok;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view answer = input.substr(0, nul);
  const std::string_view base =
      nul == std::string_view::npos ? "https://a.test/b/c?d" : input.substr(nul + 1);

  if (const auto location = net::RedirectLocation(answer)) {
    Check(!location->empty() && !HoldsLineBreak(*location));
    Check(answer.find(*location) != std::string_view::npos);
    if (const auto next = net::ResolveReference(base, *location)) {
      // Wherever it leads, it is an address a request can be made of, and
      // nothing in it can split the request.
      Check(net::IsWebAddress(*next));
      Check(next->find_first_of("\t\r\n#") == std::string::npos);
      net::RequestTarget target;
      platform::ErrorRecord error;
      if (net::TargetOfAddress(*next, &target, &error)) {
        Check(target.path.starts_with('/'));
        for (const bool proxied : {false, true}) {
          const std::string request = net::RequestText(target, true, proxied, 80);
          const std::string line = request.substr(0, request.find("\r\n"));
          Check(request.find("\r\n\r\n") == std::string::npos);
          Check(line.find(' ', 4) == line.size() - 9 && line.ends_with(" HTTP/1.0"));
        }
      }
    }
  }

  std::string status_line;
  net::TunnelGranted(answer, &status_line);
  Check(answer.starts_with(status_line) && !HoldsLineBreak(status_line));
  net::ProxyServer proxy;
  std::string reason;
  if (net::ParseProxyServer(answer, &proxy, &reason)) Check(proxy.empty() || proxy.port > 0);
  net::BypassesProxy(net::ParseNoProxy(answer), base, 80);
  return 0;
}
