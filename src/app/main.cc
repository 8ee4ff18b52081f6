// The vok program: the main window over the program core (socket,
// transport, service table, clock, events) that vok-cli runs over too.
//
//   vok [--services FILE] [--port N] [--deadline SECONDS] [--resolve HOST=ADDRESS]...
//       [--proxy HOST:PORT] [--ca-file FILE]... [--modern] [--save MODE] [--connections N]
//       [--screenshot FILE]
#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QPixmap>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/configuration_file.h"
#include "platform/byte_text.h"
#include "platform/file_system.h"
#include "platform/program_title.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_program_starter.h"
#include "platform/quoted.h"
#include "program/lookup_hint.h"
#include "program/network_options.h"
#include "program/program_core.h"
#include "settings/service_settings_store.h"
#include "window/browser_button.h"
#include "window/configuration_binding.h"
#include "window/main_window.h"
#include "window/start_failure.h"

namespace {

constexpr int kExitUsage = 2;

using vok::platform::ToBytes;

int UsageError(const std::string& text) {
  std::fprintf(stderr, "vok: %s\n", text.c_str());
  return kExitUsage;
}

// The options of the program, on parser.
struct Options {
  explicit Options(QCommandLineParser& parser)
      : screenshot(QStringLiteral("screenshot"),
                   QStringLiteral("Save a picture of the window after start-up as PNG FILE and "
                                  "exit."),
                   QStringLiteral("FILE")) {
    parser.setApplicationDescription(
        QStringLiteral("Turns a web search into a folder of pages to read offline."));
    parser.addHelpOption();
    parser.addVersionOption();
    network.AddTo(parser);
    parser.addOption(screenshot);
  }

  const vok::program::NetworkCommandLine network;
  const QCommandLineOption screenshot;
};

// --help and --version are answered before the window's application exists,
// which needs a display: both work in a terminal without one. Returns only
// when neither was asked for.
void AnswerHelpAndVersion(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  const Options options(parser);
  // Errors in the other options are the window's start-up to report.
  parser.parse(arguments);
  if (parser.isSet(QStringLiteral("version"))) parser.showVersion();
  if (parser.isSet(QStringLiteral("help"))) {
    const QCoreApplication app(argc, argv);
    parser.showHelp(0);
  }
}

// Without a display of any kind Qt would end the program with an abort and a
// note about platform plugins; a user in a terminal is told in plain words
// instead. Returns false then. A platform chosen in the environment or with
// -platform (offscreen, say) is left to Qt.
bool HasSomewhereToShowTheWindow(int argc, char** argv) {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
    if (!qEnvironmentVariableIsEmpty(name)) return true;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
      return true;
  std::fprintf(stderr,
               "vok: there is no display to show the window on (neither DISPLAY nor "
               "WAYLAND_DISPLAY is set); vok-cli runs a search without a window\n");
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  vok::platform::IgnoreFileSizeSignal();
  QCoreApplication::setApplicationName(QString::fromLatin1(vok::platform::kProgramTitle));
  QCoreApplication::setApplicationVersion(QStringLiteral(VOK_VERSION));
  AnswerHelpAndVersion(argc, argv);
  if (!HasSomewhereToShowTheWindow(argc, argv)) return 1;

  QApplication app(argc, argv);
  // The desktop entry the window belongs to, so that a desktop shows the
  // entry's name and icon for it.
  QApplication::setDesktopFileName(QStringLiteral(VOK_APP_ID));
  QCommandLineParser parser;
  const Options command_line(parser);
  parser.process(app);

  vok::program::NetworkOptions options;
  vok::settings::NetworkSettings network;
  std::string error;
  vok::platform::QtDialogs dialogs;
  if (!command_line.network.Read(parser, ToBytes, &options, &error)) return UsageError(error);
  // Started from the desktop's menu, standard error is seen by nobody.
  if (!vok::program::LoadNetworkSettings(options, &network, &error)) {
    vok::window::ShowStartFailure(error, dialogs);
    return kExitUsage;
  }

  vok::program::LookupRecord lookups;
  vok::program::ProgramCore core(network, [&lookups](const std::string& host, bool found) {
    lookups[host] = lookups[host] || found;
  });
  vok::platform::QtProgramStarter starter;

  vok::settings::ServiceSettingsStore settings(network.file,
                                               vok::settings::ServiceSettingsPathToCreate());
  vok::window::WindowEnvironment environment{core.transport, core.table, core.ControllerMaker(),
                                             dialogs};
  environment.settings = &settings;
  environment.load_configuration = [](vok::window::MainWindow& window) {
    vok::window::LoadWindowConfiguration(window, vok::config::CurrentConfigurationFiles());
  };
  environment.run_finished = [&core, &network, &lookups](vok::window::MainWindow& window) {
    if (const auto hint = vok::program::HintAfterRun(core.table, window.ReadFields().database_name,
                                                     network.file, &lookups))
      window.LogMessage(*hint);
  };
  vok::window::MainWindow window(std::move(environment));
  dialogs.set_parent(&window);
  vok::window::ConnectSaveConfiguration(window, dialogs);
  vok::window::ConnectBrowserButton(window, starter, dialogs);
  window.StartUp();

  if (parser.isSet(command_line.screenshot)) {
    const QString file = parser.value(command_line.screenshot);
    if (!window.grab().save(file, "PNG"))
      return UsageError("could not write the picture to " + vok::platform::Quoted(ToBytes(file)));
    return 0;
  }
  return QApplication::exec();
}
