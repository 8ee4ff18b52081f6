// vok-cli: one search run without a window.
#include <QCoreApplication>
#include <string>
#include <vector>

#include "cli/cli_driver.h"
#include "platform/file_system.h"

int main(int argc, char** argv) {
  vok::platform::IgnoreFileSizeSignal();
  const std::vector<std::string> args(argv, argv + argc);
  // Qt's own event dispatcher rather than glib's: a run waits in the event
  // loop at least once per link, and glib's dispatcher makes each of those
  // waits dearer. vok-cli shows no window, so nothing needs glib's loop. A
  // value the user set is kept.
  if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
  QCoreApplication app(argc, argv);
  return vok::cli::RunCli(args);
}
