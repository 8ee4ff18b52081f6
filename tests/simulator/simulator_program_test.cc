// The vok-simulator program as scripts use it: the port on its first line,
// the request lines in its log, and its own time bound.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <string>
#include <vector>

#include "exchange.h"
#include "support/temp_dir.h"

namespace vok::simulator::testing {
namespace {

const QString kProgram = QStringLiteral(VOK_BINARY_DIR "/src/simulator/vok-simulator");

QStringList Args(const std::vector<std::string>& args) {
  QStringList list;
  for (const std::string& a : args) list << QString::fromLocal8Bit(a.c_str());
  return list;
}

// Runs the event loop until done() holds or max_ms have passed; done() is
// not asked again once it has held.
template <typename Done>
bool RunUntil(Done done, int max_ms) {
  bool held = done();
  if (held) return true;
  QEventLoop loop;
  QTimer poll;
  QTimer bound;
  bound.setSingleShot(true);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if ((held = done())) loop.quit();
  });
  QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
  poll.start(10);
  bound.start(max_ms);
  loop.exec();
  return held;
}

bool Finished(QProcess& process, int max_ms) {
  return RunUntil([&] { return process.state() == QProcess::NotRunning; }, max_ms);
}

TEST(SimulatorProgram, PrintsItsPortServesAndLogsRequestLines) {
  vok::testing::TempDir dir;
  vok::testing::WriteFile(dir.File("page.htm"), "<title>T</title>offline reading");
  QProcess process;
  process.start(kProgram, Args({"--port", "0", "--corpus", dir.path(), "--log",
                                dir.File("requests.log"), "--max-seconds", "30"}));
  std::string first_line;
  ASSERT_TRUE(RunUntil(
      [&] {
        if (!process.canReadLine()) return false;
        first_line = process.readLine().toStdString();
        return true;
      },
      10000));
  ASSERT_TRUE(first_line.starts_with("listening on 127.0.0.1:")) << first_line;
  const int port = std::stoi(first_line.substr(first_line.rfind(':') + 1));
  ASSERT_GT(port, 0);

  const Exchanged page = Get(port, "/page.htm");
  EXPECT_EQ(BodyOf(page.bytes), "<title>T</title>offline reading");
  Get(port, "/Titles?qt=offline&col=WW&sv=IS&lk=fast");
  EXPECT_TRUE(RunUntil(
      [&] {
        return vok::testing::ReadFile(dir.File("requests.log")) ==
               "GET /page.htm HTTP/1.0\nGET /Titles?qt=offline&col=WW&sv=IS&lk=fast HTTP/1.0\n";
      },
      5000));
  process.kill();
  EXPECT_TRUE(Finished(process, 5000));
}

TEST(SimulatorProgram, StopsByItselfAfterMaxSeconds) {
  vok::testing::TempDir dir;
  QProcess process;
  process.start(kProgram, Args({"--corpus", dir.path(), "--max-seconds", "1"}));
  ASSERT_TRUE(Finished(process, 10000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);
}

TEST(SimulatorProgram, RefusesBadOptionsAndNonLoopbackAddresses) {
  vok::testing::TempDir dir;
  // Vectors, not initializer lists: the array behind a list in a table dies
  // with the expression that built the table.
  const std::pair<std::vector<std::string>, int> cases[] = {
      {{"--corpus", dir.path(), "--address", "192.0.2.1", "--max-seconds", "5"}, 1},
      {{"--corpus", dir.path(), "--port", "70000"}, 2},
      {{"--corpus", dir.path(), "--page-size", "lycos=0"}, 2},
      {{"--corpus", dir.path(), "--accept-fault", "slow"}, 2},
      {{"--no-such-option", "x"}, 2},
      {{"--corpus", dir.File("missing"), "--max-seconds", "5"}, 1},
  };
  for (const auto& [args, status] : cases) {
    QProcess process;
    process.start(kProgram, Args(args));
    ASSERT_TRUE(Finished(process, 10000));
    EXPECT_EQ(process.exitCode(), status) << Args(args).join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(process.readAllStandardError().isEmpty());
  }
}

}  // namespace
}  // namespace vok::simulator::testing
