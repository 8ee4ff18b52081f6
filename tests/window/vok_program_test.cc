// The vok program itself, started as a child process.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <functional>
#include <utility>
#include <vector>

#include "support/loopback_server.h"
#include "support/temp_dir.h"

namespace {

// Runs vok --screenshot into dir's window.png on the offscreen platform, with
// a services file and a configuration file of the test's own (the latter
// does not exist), until it ends. child_setup, when given, runs in the child
// before it starts; extra holds more variables for it.
void RunScreenshot(QProcess& vok, const vok::testing::TempDir& dir,
                   const std::function<void()>& child_setup = {},
                   const std::vector<std::pair<QString, QString>>& extra = {}) {
  vok::testing::WriteFile(dir.File("services.ini"), "");
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  for (const auto& [name, value] : extra) environment.insert(name, value);
  environment.insert(QStringLiteral("VOKCONFIG"), QString::fromStdString(dir.File("vok.ini")));
  vok.setProcessEnvironment(environment);
  if (child_setup) vok.setChildProcessModifier(child_setup);
  vok.start(QStringLiteral(VOK_BINARY_DIR "/src/app/vok"),
            {QStringLiteral("--services"), QString::fromStdString(dir.File("services.ini")),
             QStringLiteral("--screenshot"), QString::fromStdString(dir.File("window.png"))});
  ASSERT_TRUE(vok::testing::LoopbackServer::WaitUntil(
      [&] { return vok.state() == QProcess::NotRunning; }, 30000));
}

TEST(VokProgram, ScreenshotWritesAPictureOfTheStartedWindowAndExits) {
  vok::testing::TempDir dir;
  QProcess vok;
  RunScreenshot(vok, dir);
  EXPECT_EQ(vok.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(vok.exitCode(), 0) << vok.readAllStandardError().toStdString();

  const QImage image(QString::fromStdString(dir.File("window.png")));
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(image.width(), 500);
  EXPECT_GT(image.height(), 400);
}

// Under a file size limit too small for the picture, with SIGXFSZ at the
// action a shell leaves it: the write fails and vok says so, instead of
// being ended by the signal halfway through the file.
TEST(VokProgram, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProgram) {
  vok::testing::TempDir dir;
  QProcess vok;
  // Under the sanitizers: Qt's image writer loses a buffer when libpng
  // gives up on a failed write. It is not Vok's code; every other check
  // stays on.
  RunScreenshot(vok, dir,
                [] {
                  std::signal(SIGXFSZ, SIG_DFL);
                  const rlimit limit{1024, 1024};
                  ::setrlimit(RLIMIT_FSIZE, &limit);
                },
                {{QStringLiteral("LSAN_OPTIONS"), QStringLiteral("detect_leaks=0")}});
  ASSERT_EQ(vok.exitStatus(), QProcess::NormalExit) << "ended by signal " << vok.exitCode();
  EXPECT_EQ(vok.exitCode(), 2);
  EXPECT_NE(vok.readAllStandardError().indexOf("could not write the picture"), -1);
}

// The environment of a terminal without a display of any kind.
QProcessEnvironment WithoutDisplay() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // QT_QPA_PLATFORM goes too, because an inherited value such as offscreen would let Qt run
  // without a display and hide the case under test.
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
    environment.remove(QLatin1String(name));
  return environment;
}

TEST(VokProgram, AnswersVersionAndHelpWithoutADisplay) {
  struct Case {
    const char* option;
    const char* expected;  // the whole output, or for help a line of it
    bool whole;
  };
  // Adjacent literals join, so with VOK_VERSION "1.2" the expected output is "Vok 1.2" and a
  // newline.
  const Case cases[] = {
      {"--version", "Vok " VOK_VERSION "\n", true},
      {"-v", "Vok " VOK_VERSION "\n", true},
      {"--help", "--screenshot <FILE>", false},
      {"-h", "--resolve <HOST=ADDRESS>", false},
  };
  for (const Case& c : cases) {
    QProcess vok;
    vok.setProcessEnvironment(WithoutDisplay());
    vok.start(QStringLiteral(VOK_BINARY_DIR "/src/app/vok"), {QLatin1String(c.option)});
    ASSERT_TRUE(vok::testing::LoopbackServer::WaitUntil(
        [&] { return vok.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(vok.exitStatus(), QProcess::NormalExit) << c.option;
    EXPECT_EQ(vok.exitCode(), 0) << c.option << vok.readAllStandardError().toStdString();
    const std::string out = vok.readAllStandardOutput().toStdString();
    if (c.whole) {
      EXPECT_EQ(out, c.expected);
    } else {
      // Help is searched for one fragment, so the other options and their wording can change
      // freely.
      EXPECT_NE(out.find(c.expected), std::string::npos) << out;
    }
  }
}

TEST(VokProgram, SaysSoWhenThereIsNoDisplayToShowTheWindowOn) {
  QProcess vok;
  vok.setProcessEnvironment(WithoutDisplay());
  vok.start(QStringLiteral(VOK_BINARY_DIR "/src/app/vok"), {});
  ASSERT_TRUE(vok::testing::LoopbackServer::WaitUntil(
      [&] { return vok.state() == QProcess::NotRunning; }, 30000));
  EXPECT_EQ(vok.exitStatus(), QProcess::NormalExit);
  // The code tells the failures apart: 1 for no display here, 2 for a bad argument in
  // RefusesABadPort.
  EXPECT_EQ(vok.exitCode(), 1);
  EXPECT_EQ(vok.readAllStandardError().toStdString(),
            "vok: there is no display to show the window on (neither DISPLAY nor "
            "WAYLAND_DISPLAY is set); vok-cli runs a search without a window\n");
}

TEST(VokProgram, RefusesABadNumberOfTheNetworkOptions) {
  const std::pair<const char*, const char*> cases[] = {{"--port", "http"}, {"--connections", "17"}};
  for (const auto& [option, value] : cases) {
    QProcess vok;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    vok.setProcessEnvironment(environment);
    vok.start(QStringLiteral(VOK_BINARY_DIR "/src/app/vok"),
              {QLatin1String(option), QLatin1String(value)});
    ASSERT_TRUE(vok::testing::LoopbackServer::WaitUntil(
        [&] { return vok.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(vok.exitCode(), 2) << option;
    EXPECT_NE(vok.readAllStandardError().indexOf(option), -1) << option;
  }
}

}  // namespace
