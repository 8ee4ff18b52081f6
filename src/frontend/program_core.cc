#include "frontend/program_core.h"

namespace vok::frontend {

namespace {

platform::SocketOptions OptionsOf(const NetworkSettings& settings,
                                  platform::SocketOptions::LookupObserver on_lookup) {
  platform::SocketOptions options;
  options.port = settings.port;
  options.resolve = settings.resolve;
  options.on_lookup = std::move(on_lookup);
  options.http_proxy = settings.http_proxy;
  options.tunnel_proxy = settings.tunnel_proxy;
  options.no_proxy = settings.no_proxy;
  return options;
}

services::DatabaseTable TableOf(const NetworkSettings& settings) {
  services::DatabaseTable table = services::MakeDatabaseTable(settings.services);
  if (settings.modern_requests) {
    // Only ever switches the flag on; without the setting, each entry keeps the value
    // MakeDatabaseTable gave it.
    for (services::DatabaseEntry& entry : table) entry.modern_requests = true;
  }
  return table;
}

}  // namespace

ProgramCore::ProgramCore(const NetworkSettings& settings,
                         platform::SocketOptions::LookupObserver on_lookup)
    : socket(OptionsOf(settings, std::move(on_lookup))),
      tls(socket, platform::TlsOptions{settings.ca_files}),
      transport(tls),
      table(TableOf(settings)),
      saving(settings.saving) {
  transport.set_max_answer_bytes(settings.max_answer_bytes);
  transport.SetDeadline(settings.deadline_ms, clock);
  transport.set_local_targets(settings.local_targets);
}

}  // namespace vok::frontend
