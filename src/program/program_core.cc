/*
 * Builds the parts of a run from one NetworkSettings and ties them together. The helpers turn the
 * settings into socket options, the service table and the fetch pool's description, and the
 * constructor body then sets the transport's limits. RunOver joins these parts with the view, log
 * and page counter of the front end.
 */
#include "program/program_core.h"

#include "platform/qt/fd_connection.h"

namespace vok::program {

namespace {

platform::SocketOptions OptionsOf(const settings::NetworkSettings& settings,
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

services::DatabaseTable TableOf(const settings::NetworkSettings& settings) {
  services::DatabaseTable table = services::MakeDatabaseTable(settings.services);
  // Only ever switches the flag on; without the setting each row keeps what MakeDatabaseTable gave
  // it.
  if (settings.modern_requests) {
    for (services::DatabaseEntry& entry : table) entry.modern_requests = true;
  }
  return table;
}

run::ParallelFetch ParallelOf(const settings::NetworkSettings& settings,
                              platform::SocketOptions options, platform::TimerSource& timers) {
  run::ParallelFetch parallel;
  parallel.connections = settings.connections;
  parallel.per_host = settings.connections_per_host;
  // The callable owns copies of the options and the CA file list, so it can make connections after
  // the settings it was built from are gone. The timers are held by pointer and must outlive it.
  parallel.make_connection = [options = std::move(options),
                              tls = platform::TlsOptions{settings.ca_files}]()
      -> std::unique_ptr<platform::AsyncConnection> {
    return std::make_unique<platform::FdConnection>(options, tls);
  };
  parallel.timers = &timers;
  return parallel;
}

}  // namespace

// Members are built in the order the header declares them: tls needs socket, transport needs tls,
// and parallel needs timers. on_lookup is copied for the socket and moved only for parallel, which
// comes last; moving it earlier would leave the pool without its observer.
ProgramCore::ProgramCore(const settings::NetworkSettings& settings,
                         platform::SocketOptions::LookupObserver on_lookup)
    : socket(OptionsOf(settings, on_lookup)),
      tls(socket, platform::TlsOptions{settings.ca_files}),
      transport(tls),
      table(TableOf(settings)),
      saving(settings.saving),
      parallel(ParallelOf(settings, OptionsOf(settings, std::move(on_lookup)), timers)) {
  transport.set_max_answer_bytes(settings.max_answer_bytes);
  // Done in the body because clock is declared after transport and does not exist yet when
  // transport is built.
  transport.SetDeadline(settings.deadline_ms, clock);
  transport.set_local_targets(settings.local_targets);
}

run::RunEnvironment ProgramCore::RunOver(run::RunView& view, platform::MessageLog& log,
                                         output::PageCounter& page_counter) {
  // Filled by position, so the values must keep the order of the members of run::RunEnvironment.
  return run::RunEnvironment{transport,    log,    view,    table,
                             page_counter, clock,  events,  platform::NativePathStyle(),
                             {},           saving, parallel};
}

}  // namespace vok::program
