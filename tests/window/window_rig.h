#pragma once

#include <QLineEdit>

#include <functional>
#include <memory>
#include <string>

#include "platform/qt/fd_socket.h"
#include "platform/qt/qt_clock.h"
#include "platform/qt/qt_event_pump.h"
#include "run/transport.h"
#include "services/database_table.h"
#include "support/scripted_dialogs.h"
#include "window/forwarding_log.h"
#include "window/main_window.h"
#include "window/message_view.h"

namespace vok::testing {

// A started main window over the real socket and transport, with scripted
// dialogs and an end-of-program hook that only counts, so a test can choose
// Exit and look at what happened.
struct WindowRig {
  // real_end: Exit and closing end the process, as in the program.
  explicit WindowRig(services::ServiceSettings services = {},
                     platform::SocketOptions socket_options = {}, bool real_end = false)
      : socket(std::move(socket_options)),
        transport(socket, transport_log),
        table(services::MakeDatabaseTable(services)) {
    window = std::make_unique<window::MainWindow>(window::WindowEnvironment{
        transport, table, clock, events, dialogs, platform::NativePathStyle(), {}, {},
        real_end ? std::function<void()>() : [this] { ++ended; }});
    transport_log.set_target(window.get());
    window->StartUp();
  }

  QLineEdit* Box(const char* name) const {
    return window->findChild<QLineEdit*>(QLatin1String(name));
  }
  template <typename T = QWidget>
  T* Find(const char* name) const {
    return window->findChild<T*>(QLatin1String(name));
  }
  // The log as the window holds it: every line followed by CR LF.
  std::string LogText() const { return window->message_view()->Text(); }

  window::ForwardingLog transport_log;
  platform::FdSocket socket;
  run::Transport transport;
  services::DatabaseTable table;
  platform::QtClock clock;
  platform::QtEventPump events;
  ScriptedDialogs dialogs;
  int ended = 0;
  std::unique_ptr<window::MainWindow> window;
};

}  // namespace vok::testing
