// Drives the main window for the benchmark suite, offscreen.
//
//   window_bench run SERVICES PORT DIR LINKS [HOST=ADDRESS...]
//       fills the fields (search text, output directory, the Max Links
//       button for LINKS, Alta Vista), clicks Start and returns once the
//       window is idle again; the same run vok-cli makes from its options.
//   window_bench log
//       prints the microseconds that one log line costs, the window's repaint
//       included, with 100 and with 100,000 lines already in the log.
//
// No configuration file is read, so no setting of the user's takes part.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "config/link_limits.h"
#include "platform/qt/qt_dialogs.h"
#include "program/program_core.h"
#include "window/main_window.h"

namespace {

using vok::window::MainWindow;

// The window with what the program gives it, minus the configuration file.
struct Program {
  explicit Program(const vok::settings::NetworkSettings& network)
      : core(network),
        window(vok::window::WindowEnvironment{core.transport, core.table, core.ControllerMaker(),
                                              dialogs}) {
    dialogs.set_parent(&window);
    window.StartUp();
  }

  vok::program::ProgramCore core;
  vok::platform::QtDialogs dialogs;
  MainWindow window;
};

int Run(const std::vector<std::string>& args) {
  if (args.size() < 4) return 2;
  vok::settings::NetworkSettings network;
  std::string error;
  if (!vok::settings::LoadServiceSettings(args[0], &network, &error)) {
    std::fprintf(stderr, "window_bench: %s\n", error.c_str());
    return 1;
  }
  network.port = std::stoi(args[1]);
  for (std::size_t i = 4; i < args.size(); ++i) {
    const std::size_t equals = args[i].find('=');
    if (equals == std::string::npos) return 2;
    network.resolve[args[i].substr(0, equals)] = args[i].substr(equals + 1);
  }
  const auto* limit = std::find(vok::config::kLinkLimits.begin(), vok::config::kLinkLimits.end(),
                                std::stoi(args[3]));
  if (limit == vok::config::kLinkLimits.end()) {
    std::fputs("window_bench: LINKS must be one of the Max Links buttons\n", stderr);
    return 2;
  }

  Program program(network);
  MainWindow& window = program.window;
  const std::vector<std::string> names = vok::services::SortedDatabaseNames(program.core.table);
  window.SetDatabasePosition(
      static_cast<int>(std::find(names.begin(), names.end(), "Alta Vista") - names.begin()));
  window.SetMaxLinksIndex(static_cast<int>(limit - vok::config::kLinkLimits.begin()));
  window.SetFieldText("SearchTextBox", "bench");
  window.SetFieldText("PageDirBox", args[2]);

  // The click comes from the event loop, as a user's would; the run is one
  // long call inside it, and the window is idle again when it returns.
  auto* start = window.findChild<QPushButton*>(QStringLiteral("StartButton"));
  if (start == nullptr) return 1;
  QTimer::singleShot(0, &window, [start] {
    start->click();
    QApplication::quit();
  });
  QApplication::exec();
  return window.controller().finished() ? 0 : 1;
}

// Microseconds per line for count lines, each shown before the next.
double LineCost(MainWindow& window, int count) {
  const auto begin = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    window.LogMessage("    Page written to file: /home/user/vokout/prefix" + std::to_string(i) +
                      ".htm");
    QApplication::processEvents();
  }
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - begin;
  return spent.count() / count;
}

void Fill(MainWindow& window, int lines) {
  for (int i = 0; i < lines; ++i)
    window.LogMessage("    Connecting with http://pages.test/p/x.htm");
  QApplication::processEvents();
}

int Log() {
  Program program{vok::settings::NetworkSettings{}};
  constexpr int kMeasured = 2000;
  Fill(program.window, 100);
  const double at_100 = LineCost(program.window, kMeasured);
  Fill(program.window, 100000 - 100 - kMeasured);
  const double at_100000 = LineCost(program.window, kMeasured);
  std::printf("%.2f %.2f\n", at_100, at_100000);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  int status = 2;
  if (!args.empty() && args[0] == "run") status = Run({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "log" && args.size() == 1) status = Log();
  if (status == 2)
    std::fputs(
        "usage: window_bench run SERVICES PORT DIR LINKS [HOST=ADDRESS...]\n"
        "       window_bench log\n",
        stderr);
  return status;
}
