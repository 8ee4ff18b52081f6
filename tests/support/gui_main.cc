// The main of every window test: a QApplication on whatever platform the
// environment names (ctest sets QT_QPA_PLATFORM=offscreen).
#include <gtest/gtest.h>

#include <QApplication>

#include "proxy_free_environment.h"

int main(int argc, char** argv) {
  vok::testing::ClearProxyEnvironment();
  // The build lists the tests by running the binary outside ctest; on a
  // machine without a display that needs the offscreen platform too.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
