// The vok program itself, started as a child process.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include "support/loopback_server.h"
#include "support/temp_dir.h"

namespace {

TEST(VokProgram, ScreenshotWritesAPictureOfTheStartedWindowAndExits) {
  vok::testing::TempDir dir;
  vok::testing::WriteFile(dir.File("services.ini"), "");
  const QString picture = QString::fromStdString(dir.File("window.png"));

  QProcess vok;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // A configuration file of the test's own that does not exist.
  environment.insert(QStringLiteral("VOKCONFIG"), QString::fromStdString(dir.File("vok.ini")));
  vok.setProcessEnvironment(environment);
  vok.start(QStringLiteral(VOK_BINARY_DIR "/src/app/vok"),
            {QStringLiteral("--services"), QString::fromStdString(dir.File("services.ini")),
             QStringLiteral("--screenshot"), picture});
  ASSERT_TRUE(vok::testing::LoopbackServer::WaitUntil(
      [&] { return vok.state() == QProcess::NotRunning; }, 30000));
  EXPECT_EQ(vok.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(vok.exitCode(), 0) << vok.readAllStandardError().toStdString();

  const QImage image(picture);
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(image.width(), 500);
  EXPECT_GT(image.height(), 400);
}

TEST(VokProgram, VersionIsTheBuildsOwn) {
  QProcess vok;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  vok.setProcessEnvironment(environment);
  vok.start(QStringLiteral(VOK_BINARY_DIR "/src/app/vok"), {QStringLiteral("--version")});
  ASSERT_TRUE(vok::testing::LoopbackServer::WaitUntil(
      [&] { return vok.state() == QProcess::NotRunning; }, 30000));
  EXPECT_EQ(vok.exitCode(), 0);
  EXPECT_EQ(vok.readAllStandardOutput().toStdString(), "Vok " VOK_VERSION "\n");
}

TEST(VokProgram, RefusesABadPort) {
  QProcess vok;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  vok.setProcessEnvironment(environment);
  vok.start(QStringLiteral(VOK_BINARY_DIR "/src/app/vok"),
            {QStringLiteral("--port"), QStringLiteral("http")});
  ASSERT_TRUE(vok::testing::LoopbackServer::WaitUntil(
      [&] { return vok.state() == QProcess::NotRunning; }, 30000));
  EXPECT_EQ(vok.exitCode(), 2);
  EXPECT_NE(vok.readAllStandardError().indexOf("--port"), -1);
}

}  // namespace
