// vok-cli: one search run without a window.
#include <QCoreApplication>
#include <string>
#include <vector>

#include "cli/cli_driver.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  QCoreApplication app(argc, argv);
  return vok::cli::RunCli(args);
}
