// The main of every core test: a QCoreApplication, so that sockets, timers
// and nested event loops work as they do in the programs.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "proxy_free_environment.h"

int main(int argc, char** argv) {
  vok::testing::ClearProxyEnvironment();
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
