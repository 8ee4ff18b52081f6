#include "run/query_host.h"

namespace vok::run {
namespace {

constexpr int kDejaNewsCandidates = 5;

bool ProbesForHost(const services::DatabaseEntry& entry) { return entry.name == "Deja News"; }

}  // namespace

std::optional<std::string> GetQueryHost(const services::DatabaseEntry& entry, Transport& transport,
                                        platform::EventPump& events, platform::MessageLog& log) {
  if (!ProbesForHost(entry)) return entry.query_host;
  for (int n = 1; n <= kDejaNewsCandidates; ++n) {
    const std::string candidate = "xp" + std::to_string(n) + entry.host_suffix;
    if (transport.ConnectHost(candidate, kDejaNewsProbeTimeoutMs)) {
      // The result-page loop opens its own connection to the host.
      transport.CloseConnection();
      return candidate;
    }
    events.ProcessPendingEvents();
  }
  log.LogMessage("Could not connect with Deja News");
  return std::nullopt;
}

}  // namespace vok::run
