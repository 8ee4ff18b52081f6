// vok-cli's driver run in this process, for what a child process cannot be
// made to meet.
#include "cli/cli_driver.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "cli/signal_bridge.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vok::cli {
namespace {

// Sends standard error to a file for the life of the object.
class StderrToFile {
 public:
  explicit StderrToFile(const std::string& path)
      : saved_(::dup(STDERR_FILENO)),
        file_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) {
    if (saved_ >= 0 && file_ >= 0) ::dup2(file_, STDERR_FILENO);
  }
  ~StderrToFile() {
    if (saved_ >= 0) ::dup2(saved_, STDERR_FILENO);
    for (int fd : {saved_, file_})
      if (fd >= 0) ::close(fd);
  }
  bool ok() const { return saved_ >= 0 && file_ >= 0; }

 private:
  int saved_;
  int file_;
};

TEST(RunCli, SignalsThatCannotBeCaughtAreReportedAndNothingRuns) {
  testing::TempDir dir;
  const testing::ScopedEnv services("VOKSERVICES", std::nullopt);
  const testing::ScopedEnv config("XDG_CONFIG_HOME", dir.path());
  // The process's signals are held already, so the run's cannot be caught.
  const SignalBridge holder([](int) {}, [] {});
  ASSERT_TRUE(holder.ok()) << holder.failure();
  int status = -1;
  {
    const StderrToFile capture(dir.File("stderr.txt"));
    ASSERT_TRUE(capture.ok());
    status = RunCli({"vok-cli", "-q", "-o", dir.File("out"), "term"});
  }
  EXPECT_EQ(status, kExitRefused);
  EXPECT_EQ(testing::ReadFile(dir.File("stderr.txt")),
            "vok-cli: cannot catch the stop and skip signals: another signal bridge holds them\n");
  EXPECT_FALSE(testing::FileExists(dir.File("out")));
  EXPECT_TRUE(holder.ok());
}

// A skip or stop signal that arrives while the program ends, its bridge
// gone, ends nothing: the program exits with its own status (a SIGUSR1 then
// ended it with 138).
TEST(SignalBridgeDeathTest, SignalsAfterTheBridgeAreHarmlessUntilExit) {
  EXPECT_EXIT(
      {
        {
          const SignalBridge bridge([](int) {}, [] {});
        }
        for (const int s : {SIGUSR1, SIGINT, SIGINT, SIGTERM, SIGUSR1}) std::raise(s);
        std::_Exit(kExitStopped);
      },
      ::testing::ExitedWithCode(kExitStopped), "");
}

}  // namespace
}  // namespace vok::cli
