// The vok program: the main window over the run controller, the transport
// and the output code that vok-cli uses too.
//
//   vok [--services FILE] [--port N] [--resolve HOST=ADDRESS]... [--screenshot FILE]
#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QPixmap>
#include <cstdio>
#include <string>

#include "config/configuration_file.h"
#include "platform/qt/fd_socket.h"
#include "platform/qt/posix_dde_client.h"
#include "platform/qt/qt_clock.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/qt_program_starter.h"
#include "run/service_settings_file.h"
#include "run/transport.h"
#include "services/database_table.h"
#include "window/browser_button.h"
#include "window/configuration_binding.h"
#include "window/forwarding_log.h"
#include "window/main_window.h"

namespace {

constexpr int kExitUsage = 2;

std::string ToBytes(const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

int UsageError(const std::string& text) {
  std::fprintf(stderr, "vok: %s\n", text.c_str());
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vok"));
  QApplication::setApplicationVersion(QStringLiteral(VOK_VERSION));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Turns a web search into a folder of pages to read offline."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption services(QStringLiteral("services"),
                                    QStringLiteral("Read the services' hosts from FILE."),
                                    QStringLiteral("FILE"));
  const QCommandLineOption port(QStringLiteral("port"),
                                QStringLiteral("Remote TCP port of every connection."),
                                QStringLiteral("N"));
  const QCommandLineOption resolve(QStringLiteral("resolve"),
                                   QStringLiteral("Connect to ADDRESS whenever HOST is asked for."),
                                   QStringLiteral("HOST=ADDRESS"));
  const QCommandLineOption screenshot(
      QStringLiteral("screenshot"),
      QStringLiteral("Save a picture of the window after start-up as PNG FILE and exit."),
      QStringLiteral("FILE"));
  parser.addOptions({services, port, resolve, screenshot});
  parser.process(app);

  vok::run::NetworkSettings network;
  const std::string services_path = parser.isSet(services)
                                        ? ToBytes(parser.value(services))
                                        : vok::run::DefaultServiceSettingsPath();
  std::string error;
  if (!services_path.empty() && !vok::run::LoadServiceSettings(services_path, &network, &error))
    return UsageError(error);
  if (parser.isSet(port)) {
    const std::string text = ToBytes(parser.value(port));
    const auto number = vok::run::ParsePort(text);
    if (!number) return UsageError("--port needs a port number from 1 to 65535, not \"" + text + "\"");
    network.port = *number;
  }
  for (const QString& entry : parser.values(resolve)) {
    const std::string pair = ToBytes(entry);
    const std::size_t equals = pair.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == pair.size())
      return UsageError("--resolve needs HOST=ADDRESS, not \"" + pair + "\"");
    network.resolve[pair.substr(0, equals)] = pair.substr(equals + 1);
  }

  vok::window::ForwardingLog transport_log;
  vok::platform::FdSocket socket(vok::platform::SocketOptions{network.port, network.resolve});
  vok::run::Transport transport(socket, transport_log);
  transport.set_max_answer_bytes(network.max_answer_bytes);
  const vok::services::DatabaseTable table = vok::services::MakeDatabaseTable(network.services);
  vok::platform::QtClock clock;
  vok::platform::QtEventPump events;
  vok::platform::QtDialogs dialogs;
  vok::platform::QtProgramStarter starter;
  vok::platform::PosixDdeClient dde;

  vok::window::WindowEnvironment environment{transport, table, clock, events, dialogs};
  environment.load_configuration = [](vok::window::MainWindow& window) {
    vok::window::LoadWindowConfiguration(window, vok::config::CurrentConfigurationFiles());
  };
  vok::window::MainWindow window(std::move(environment));
  transport_log.set_target(&window);
  dialogs.set_parent(&window);
  vok::window::ConnectSaveConfiguration(window, dialogs);
  vok::window::ConnectBrowserButton(window, starter, dde, dialogs);
  window.StartUp();

  if (parser.isSet(screenshot)) {
    const QString file = parser.value(screenshot);
    if (!window.grab().save(file, "PNG"))
      return UsageError("could not write the picture to \"" + ToBytes(file) + "\"");
    return 0;
  }
  return QApplication::exec();
}
