/*
 * Turns the services file's setting into a yes or no for a run, and builds the two address checks,
 * which share one set of scopes: ServiceCheck fills it and LinkCheck reads it.
 */
#include "run/local_targets.h"

#include <string>

namespace vok::run {

std::optional<LocalTargets> ParseLocalTargets(std::string_view text) {
  if (text.empty()) return LocalTargets::kByRequests;
  if (text == "refuse") return LocalTargets::kRefuse;
  if (text == "allow") return LocalTargets::kAllow;
  return std::nullopt;
}

bool RefusesLocalTargets(LocalTargets setting, bool modern_requests) {
  switch (setting) {
    case LocalTargets::kRefuse:
      return true;
    case LocalTargets::kAllow:
      return false;
    case LocalTargets::kByRequests:
      break;
  }
  return modern_requests;
}

platform::Socket::AddressCheck LocalTargetGuard::ServiceCheck() {
  return [scopes = service_scopes_](const std::string& address, std::string*) {
    if (const std::optional<net::IpAddress> ip = net::ReadIpAddress(address))
      scopes->insert(net::ScopeOf(*ip));
    return true;
  };
}

platform::Socket::AddressCheck LocalTargetGuard::LinkCheck() const {
  // The lambda holds the shared set, not the guard, and looks in it at each call, so a scope the
  // service reaches after the check was made counts too.
  return [scopes = service_scopes_](const std::string& address, std::string* reason) {
    const std::optional<net::IpAddress> ip = net::ReadIpAddress(address);
    // The socket hands over addresses it connects to; anything else would
    // be no address at all, and is let through to fail as it will.
    if (!ip) return true;
    const net::AddressScope scope = net::ScopeOf(*ip);
    // If the service reached loopback alone, a link to loopback passes while one to a private
    // address is still refused.
    if (scope == net::AddressScope::kPublic || scopes->count(scope) != 0) return true;
    *reason = "Refused to connect to " + address + ": a " + std::string(net::ScopeName(scope)) +
              " address, which links may not reach (local_targets=allow)";
    return false;
  };
}

}  // namespace vok::run
