#pragma once

#include "frontend/service_settings_file.h"
#include "platform/qt/fd_socket.h"
#include "platform/qt/qt_clock.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/tls_socket.h"
#include "run/transport.h"
#include "services/database_table.h"

namespace vok::frontend {

// What both front ends run a search over, built in one place from the
// network settings: the socket, the transport over it (with the answer
// bound), the service table (its rows' requests modern ones when the
// settings say so), the clock and the event pump. The front end
// adds its view and log and builds the run controller over these parts.
//
// Every part lives as long as the core, which must outlive everything that
// holds a reference to one (the run controller, the window). Must live and
// be used on one thread, which runs a Qt event dispatcher.
struct ProgramCore {
  // on_lookup, when given, hears how the socket's every lookup of a host
  // name ended (platform::SocketOptions).
  explicit ProgramCore(const NetworkSettings& settings,
                       platform::SocketOptions::LookupObserver on_lookup = nullptr);

  ProgramCore(const ProgramCore&) = delete;
  ProgramCore& operator=(const ProgramCore&) = delete;

  // The plain connections, and the socket the transport uses: TLS over the
  // plain one for https://, the plain one itself for the rest.
  platform::FdSocket socket;
  platform::TlsSocket tls;
  run::Transport transport;
  const services::DatabaseTable table;
  platform::QtClock clock;
  platform::QtEventPump events;
  // How the runs save their HTML pages.
  const run::PageSaving saving;
};

}  // namespace vok::frontend
