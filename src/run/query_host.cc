/*
 * Settles which host a run queries; probe hosts are tried in table order, so an earlier one that
 * accepts wins over the rest.
 */
#include "run/query_host.h"

namespace vok::run {

std::optional<std::string> GetQueryHost(const services::DatabaseEntry& entry, Transport& transport,
                                        platform::EventPump& events, platform::MessageLog& log) {
  // No connection is tried here, so this host's failure shows only at a later connect.
  if (entry.probe_hosts.empty()) return entry.query_host;
  for (const std::string& candidate : entry.probe_hosts) {
    if (transport.ConnectHost(candidate, kProbeTimeoutMs)) {
      // The result-page loop opens its own connection to the host.
      transport.CloseConnection();
      return candidate;
    }
    events.ProcessPendingEvents();
  }
  log.LogMessage("Could not connect with " + entry.name);
  return std::nullopt;
}

}  // namespace vok::run
