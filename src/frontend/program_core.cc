#include "frontend/program_core.h"

namespace vok::frontend {

namespace {

platform::SocketOptions OptionsOf(const NetworkSettings& settings,
                                  platform::SocketOptions::LookupObserver on_lookup) {
  platform::SocketOptions options;
  options.port = settings.port;
  options.resolve = settings.resolve;
  options.on_lookup = std::move(on_lookup);
  return options;
}

}  // namespace

ProgramCore::ProgramCore(const NetworkSettings& settings,
                         platform::SocketOptions::LookupObserver on_lookup)
    : socket(OptionsOf(settings, std::move(on_lookup))),
      transport(socket),
      table(services::MakeDatabaseTable(settings.services)) {
  transport.set_max_answer_bytes(settings.max_answer_bytes);
  transport.SetDeadline(settings.deadline_ms, clock);
}

}  // namespace vok::frontend
