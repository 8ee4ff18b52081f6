#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "net/ip_address.h"
#include "platform/socket.h"

namespace vok::run {

// Whether the links of a run, and their redirects, may lead to this
// machine and the networks it sits in (loopback, private and link-local
// addresses). An unattended run follows whatever a result page lists: a
// link to 127.0.0.1:6379 or to a router's page would make it talk to the
// user's own services. The five services' stand-in is the local simulator,
// so their classic requests reach it by design; a row of modern requests
// or a service of the user's own talks to the open web, where no result
// should point home.
enum class LocalTargets {
  kByRequests,  // refused for a row of modern requests, allowed for a classic one
  kRefuse,
  kAllow,
};

// The setting's values as the services file writes them: "refuse",
// "allow", or nothing for kByRequests. None for any other text.
std::optional<LocalTargets> ParseLocalTargets(std::string_view text);

// Whether a run of a row with (or without) modern requests refuses links to
// local addresses under setting.
bool RefusesLocalTargets(LocalTargets setting, bool modern_requests);

// The checks of one run (platform::Socket::AddressCheck): the service's own
// connections go anywhere, and where they went is noted; a link's are
// refused for a local address of a scope the service's did not reach, so
// that a service that lives on this machine (the tests', a demo's) still
// has its links to the same place fetched.
class LocalTargetGuard {
 public:
  // Lets every address through and notes its scope.
  platform::Socket::AddressCheck ServiceCheck();
  // Refuses a loopback, private or link-local address unless the service's
  // connections reached one of its scope, with the reason: "Refused to
  // connect to 10.0.0.1: a private address, which links may not reach
  // (local_targets=allow)".
  platform::Socket::AddressCheck LinkCheck() const;

 private:
  // Shared with the checks, which the socket may hold after the guard.
  std::shared_ptr<std::set<net::AddressScope>> service_scopes_ =
      std::make_shared<std::set<net::AddressScope>>();
};

}  // namespace vok::run
