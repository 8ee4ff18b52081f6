/*
 * Judges from the lookups alone whether a run failed because its service's hosts do not exist; a
 * single host that speaks against this withholds the hint.
 */
#include "cli/lookup_hint.h"

#include <vector>

#include "cli/cli_options.h"

namespace vok::cli {

std::optional<std::string> LookupHint(const services::DatabaseEntry& service,
                                      const std::string& services_file,
                                      const LookupRecord& lookups) {
  if (!services_file.empty()) return std::nullopt;
  const std::vector<std::string> hosts = service.probe_hosts.empty()
                                             ? std::vector<std::string>{service.query_host}
                                             : service.probe_hosts;
  for (const std::string& host : hosts) {
    const auto looked_up = lookups.find(host);
    // A host that was never asked for proves nothing, so it counts like one that was found: with
    // two hosts, one failed and one absent from the record, no hint is given.
    if (looked_up == lookups.end() || looked_up->second) return std::nullopt;
  }
  return std::string(kProgramName) + ": no host of " + service.name +
         " could be found: without a services file Vok asks the services' built-in hosts, "
         "which are long gone (see SERVICES FILE in man vok-cli)";
}

}  // namespace vok::cli
