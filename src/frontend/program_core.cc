#include "frontend/program_core.h"

namespace vok::frontend {

ProgramCore::ProgramCore(const NetworkSettings& settings)
    : socket(platform::SocketOptions{settings.port, settings.resolve}),
      transport(socket),
      table(services::MakeDatabaseTable(settings.services)) {
  transport.set_max_answer_bytes(settings.max_answer_bytes);
}

}  // namespace vok::frontend
