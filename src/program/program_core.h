#pragma once

#include <memory>

#include "platform/qt/fd_socket.h"
#include "platform/qt/qt_clock.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/qt_timer_source.h"
#include "platform/qt/tls_socket.h"
#include "run/run_controller.h"
#include "run/transport.h"
#include "services/database_table.h"
#include "settings/service_settings_file.h"

namespace vok::program {

// What both front ends run a search over, built in one place from the
// network settings: the socket, the transport over it (with the answer
// bound), the service table (its rows' requests modern ones when the
// settings say so), the clock, the event pump, and for runs that fetch
// several links at once the maker of their connections and their timers.
// The front end
// adds its view and log and builds the run controller over these parts.
//
// Every part lives as long as the core, which must outlive everything that
// holds a reference to one (the run controller, the window). Must live and
// be used on one thread, which runs a Qt event dispatcher.
struct ProgramCore {
  // on_lookup, when given, hears how the socket's every lookup of a host
  // name ended (platform::SocketOptions).
  explicit ProgramCore(const settings::NetworkSettings& settings,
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
  // The timers of the fetch pool of a run that fetches several links at
  // once.
  platform::QtTimerSource timers;
  // How many links a run fetches at once, and the pool's connections:
  // FdConnections with the socket's lookup, proxy and TLS rules, and
  // timers.
  const run::ParallelFetch parallel;

  // What a run over these parts talks to, for a front end that is the run's
  // view and its log and keeps its page counter; all three must outlive the
  // run controller made of it.
  run::RunEnvironment RunOver(run::RunView& view, platform::MessageLog& log,
                              output::PageCounter& page_counter);

  // Makes run controllers over these parts, for a front end built before its
  // controller (the window, which is the view and the log the controller
  // needs): a callable of (view, log, page counter) that gives a
  // std::unique_ptr<run::RunController>.
  auto ControllerMaker() {
    return
        [this](run::RunView& view, platform::MessageLog& log, output::PageCounter& page_counter) {
          return std::make_unique<run::RunController>(RunOver(view, log, page_counter));
        };
  }
};

}  // namespace vok::program
