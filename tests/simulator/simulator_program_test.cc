// The vok-simulator program as scripts use it: the port on its first line,
// the request lines in its log, and its own time bound.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "exchange.h"
#include "platform/qt/tls_socket.h"
#include "support/socket_reads.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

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

// The first line the simulator prints ("listening on ADDRESS:PORT").
bool ReadFirstLine(QProcess& process, std::string* line) {
  return RunUntil(
      [&] {
        if (!process.canReadLine()) return false;
        *line = process.readLine().toStdString();
        return true;
      },
      10000);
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
  ASSERT_TRUE(ReadFirstLine(process, &first_line));
  ASSERT_TRUE(first_line.starts_with("listening on 127.0.0.1:")) << first_line;
  const int port = std::stoi(first_line.substr(first_line.rfind(':') + 1));
  ASSERT_GT(port, 0);

  const Exchanged page = Get(port, "/page.htm");
  EXPECT_EQ(BodyOf(page.bytes), "<title>T</title>offline reading");
  Get(port, "/Titles?qt=offline&col=WW&sv=IS&lk=fast");
  // Control bytes a client sent reach the log as \xHH: they cannot drive
  // the terminal that shows it.
  Get(port, std::string("/\x1b]0;x\x07\b\0\x7f", 10));
  const std::string logged =
      "GET /page.htm HTTP/1.0\nGET /Titles?qt=offline&col=WW&sv=IS&lk=fast HTTP/1.0\n"
      "GET /\\x1B]0;x\\x07\\x08\\x00\\x7F HTTP/1.0\n";
  EXPECT_TRUE(
      RunUntil([&] { return vok::testing::ReadFile(dir.File("requests.log")) == logged; }, 5000));
  EXPECT_EQ(vok::testing::ReadFile(dir.File("requests.log")), logged);
  process.kill();
  EXPECT_TRUE(Finished(process, 5000));
}

// An option's value follows it as the next word or after "=", and the bound
// on one client's connections reaches the server: a third connection from
// this address takes the place of the longest-idle of its two.
TEST(SimulatorProgram, TakesOptionValuesEitherWayAndBoundsOneClientsConnections) {
  vok::testing::TempDir dir;
  vok::testing::WriteFile(dir.File("page.htm"), "<title>T</title>offline reading");
  QProcess process;
  process.start(kProgram, Args({"--port=0", "--corpus=" + dir.path(),
                                "--max-connections-per-client", "2", "--max-seconds=30"}));
  std::string first_line;
  ASSERT_TRUE(ReadFirstLine(process, &first_line));
  ASSERT_TRUE(first_line.starts_with("listening on 127.0.0.1:")) << first_line;
  const int port = std::stoi(first_line.substr(first_line.rfind(':') + 1));

  HeldClient oldest(port, "GET /page.htm HTT");
  HeldClient second(port, "GET /page.htm HTT");
  ASSERT_TRUE(oldest.connected() && second.connected());
  const Exchanged third = Get(port, "/page.htm");
  EXPECT_EQ(BodyOf(third.bytes), "<title>T</title>offline reading");
  EXPECT_TRUE(oldest.EndedWithin(5000));
  EXPECT_EQ(oldest.ReadNow(), "");
  process.kill();
  EXPECT_TRUE(Finished(process, 5000));
}

// A request log on a terminal gets the C1 controls and the bidirectional
// overrides of a request line as escapes too; a file gets them as they
// came (the test above).
TEST(SimulatorProgram, EscapesWhatWouldDriveATerminalInItsLog) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string terminal = ::ptsname(master);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  vok::testing::TempDir dir;
  vok::testing::WriteFile(dir.File("page.htm"), "<title>T</title>");
  QProcess process;
  process.start(kProgram, Args({"--corpus", dir.path(), "--log", terminal, "--max-seconds", "30"}));
  std::string first_line;
  ASSERT_TRUE(ReadFirstLine(process, &first_line));
  const int port = std::stoi(first_line.substr(first_line.rfind(':') + 1));

  Get(port,
      "/\xc2\x9b"
      "2J\xe2\x80\xae"
      "a\x9b"
      "b");
  std::string shown;
  const std::string expected = "GET /\\xC2\\x9B2J\\xE2\\x80\\xAEa\\x9Bb HTTP/1.0";
  EXPECT_TRUE(RunUntil(
      [&] {
        char buffer[4096];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0) shown.append(buffer, static_cast<std::size_t>(n));
        return shown.find(expected) != std::string::npos;
      },
      5000))
      << shown;
  process.kill();
  EXPECT_TRUE(Finished(process, 5000));
  ::close(master);
}

// With a certificate the same service answers over TLS too, on a port of
// its own named on the second line.
TEST(SimulatorProgram, ServesTheSameOverTlsWithACertificate) {
  const auto& certs = vok::testing::TestCertificates::Get();
  ASSERT_TRUE(certs.ok()) << certs.error();
  vok::testing::TempDir dir;
  vok::testing::WriteFile(dir.File("page.htm"), "<title>T</title>offline reading");
  QProcess process;
  process.start(kProgram, Args({"--port", "0", "--corpus", dir.path(), "--log",
                                dir.File("requests.log"), "--max-seconds", "30", "--cert",
                                certs.cert_file(), "--key", certs.key_file()}));
  std::vector<std::string> lines;
  ASSERT_TRUE(RunUntil(
      [&] {
        while (process.canReadLine()) lines.push_back(process.readLine().trimmed().toStdString());
        return lines.size() >= 2;
      },
      10000));
  ASSERT_TRUE(lines[0].starts_with("listening on 127.0.0.1:")) << lines[0];
  ASSERT_TRUE(lines[1].starts_with("listening with TLS on 127.0.0.1:")) << lines[1];
  const int tls_port = std::stoi(lines[1].substr(lines[1].rfind(':') + 1));

  platform::FdSocket plain(platform::SocketOptions{0, {{"pages.vok.test", "127.0.0.1"}}});
  platform::TlsSocket socket(plain, platform::TlsOptions{{certs.ca_file()}});
  platform::ErrorRecord error;
  ASSERT_TRUE(socket.ConnectSecure("pages.vok.test", tls_port, 10000, &error)) << error.text;
  ASSERT_TRUE(socket.Send("GET /page.htm HTTP/1.0\r\n\r\n", 10000, &error)) << error.text;
  std::string answer;
  ASSERT_TRUE(vok::testing::ReceiveToEnd(socket, &answer, &error, 10000)) << error.text;
  EXPECT_EQ(BodyOf(answer), "<title>T</title>offline reading");
  EXPECT_TRUE(RunUntil(
      [&] {
        return vok::testing::ReadFile(dir.File("requests.log")) == "GET /page.htm HTTP/1.0\n";
      },
      5000));
  process.kill();
  EXPECT_TRUE(Finished(process, 5000));

  QProcess unpaired;
  unpaired.start(kProgram, Args({"--corpus", dir.path(), "--cert", certs.cert_file()}));
  ASSERT_TRUE(Finished(unpaired, 10000));
  EXPECT_EQ(unpaired.exitCode(), 2);
}

// The CPU time the process has used so far, from the system's own count.
double CpuSeconds(qint64 pid) {
  const std::string stat = vok::testing::ReadFile("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  // utime and stime are the 14th and 15th fields; the first two are the
  // pid and the name, cut off above.
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i >= 14) ticks += std::stol(field);
  return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// At the descriptor limit, clients the system has queued stay ready to be
// accepted while every accept fails: a server that keeps trying spins. It
// must stop taking clients, say so, and take them again once there is room.
TEST(SimulatorProgram, WaitsQuietlyAtTheDescriptorLimit) {
  if (!vok::testing::FileExists("/proc/self/stat")) GTEST_SKIP() << "no /proc";
  vok::testing::TempDir dir;
  vok::testing::WriteFile(dir.File("page.htm"), "<title>T</title>offline reading");
  QProcess process;
  process.setChildProcessModifier([] {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = 48;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  });
  process.start(kProgram, Args({"--port", "0", "--corpus", dir.path(), "--max-seconds", "30"}));
  std::string first_line;
  ASSERT_TRUE(ReadFirstLine(process, &first_line));
  const int port = std::stoi(first_line.substr(first_line.rfind(':') + 1));
  std::vector<std::unique_ptr<HeldClient>> held;
  for (int i = 0; i < 70; ++i)
    held.push_back(std::make_unique<HeldClient>(port, "GET /page.htm HTT"));
  RunEvents(500);
  const double before = CpuSeconds(process.processId());
  RunEvents(1000);
  EXPECT_LT(CpuSeconds(process.processId()) - before, 0.5) << "the simulator spins";
  EXPECT_NE(process.readAllStandardError().toStdString().find(
                "vok-simulator: no file descriptor left with "),
            std::string::npos);

  held.clear();
  EXPECT_EQ(BodyOf(Get(port, "/page.htm").bytes), "<title>T</title>offline reading");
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
      {{"--corpus", dir.path(), "--max-connections-per-client", "x"}, 2},
      {{"--corpus", dir.path(), "stray", "--max-seconds", "5"}, 2},
      {{"--corpus", dir.path(), "--port"}, 2},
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
