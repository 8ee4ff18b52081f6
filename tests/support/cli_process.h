#pragma once

#include <QProcess>
#include <functional>
#include <string>
#include <vector>

namespace vok::testing {

// The environment every vok-cli child gets, as NAME=value texts: home and
// configuration folders in home_dir, the C.UTF-8 locale and a plain PATH.
std::vector<std::string> CliEnvironment(const std::string& home_dir);

// The real vok-cli binary run as a child process, asynchronously: every wait
// is a bounded nested event loop, so in-process servers keep answering while
// the test waits. The child gets a clean environment whose home and
// configuration folders lie in home_dir, so no settings of the machine's
// user reach it.
class CliProcess {
 public:
  static constexpr int kDefaultWaitMs = 20000;

  // child_setup, when given, runs in the child between fork and exec (only
  // async-signal-safe calls: setrlimit, signal).
  CliProcess(const std::vector<std::string>& args, const std::string& home_dir,
             const std::function<void()>& child_setup = {});
  ~CliProcess();

  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  // Waits until standard output holds a complete line equal to line.
  bool WaitForLine(const std::string& line, int max_ms = kDefaultWaitMs);
  // Waits until the child has ended; false if it is still running.
  bool WaitForExit(int max_ms = kDefaultWaitMs);

  // Sends a signal to the running child.
  void Signal(int signal_number);

  // Standard output split at LF: the complete lines so far.
  std::vector<std::string> Lines() const;
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }
  bool exited() const { return exited_; }
  // Meaningful once exited(): the exit status, or the number of the signal
  // that ended the child when crashed() is true.
  int exit_code() const { return exit_code_; }
  bool crashed() const { return crashed_; }
  qint64 pid() const { return pid_; }

  // True while signal_number has been sent to the child and its handler has
  // not run yet (read from /proc).
  bool SignalPending(int signal_number) const;
  // Waits until the child has been stopped (by SIGSTOP); false if it runs
  // on or has ended.
  bool WaitUntilStopped(int max_ms = kDefaultWaitMs);

  // The path of the vok-cli binary in the build tree.
  static std::string BinaryPath();

 private:
  void Collect();

  QProcess process_;
  std::string out_;
  std::string err_;
  qint64 pid_ = 0;
  bool exited_ = false;
  bool crashed_ = false;
  int exit_code_ = -1;
};

}  // namespace vok::testing
