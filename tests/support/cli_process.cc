/*
 * Drives a child program from a test through QProcess signals. Output and exit are noticed while
 * an event loop runs, which the waits do through LoopbackServer::WaitUntil; the handlers then
 * append to out_ and err_ and set exited_, which the waits test. Signals go by the pid kept at the
 * start, and the pending and stopped states are read from /proc.
 */
#include "support/cli_process.h"

#include <sys/wait.h>

#include <QProcessEnvironment>
#include <QStringList>
#include <csignal>
#include <cstdint>
#include <cstring>

#include "support/loopback_server.h"
#include "support/temp_dir.h"

namespace vok::testing {

std::string CliProcess::BinaryPath() { return std::string(VOK_BINARY_DIR) + "/src/cli/vok-cli"; }

std::vector<std::string> CliEnvironment(const std::string& home_dir) {
  return {"HOME=" + home_dir, "XDG_CONFIG_HOME=" + home_dir + "/.config", "LC_ALL=C.UTF-8",
          "PATH=/usr/bin:/bin"};
}

CliProcess::CliProcess(const std::vector<std::string>& args, const std::string& home_dir,
                       const std::function<void()>& child_setup) {
  if (child_setup) process_.setChildProcessModifier(child_setup);
  QProcessEnvironment env;
  for (const std::string& entry : CliEnvironment(home_dir)) {
    const std::size_t equals = entry.find('=');
    env.insert(QString::fromLocal8Bit(entry.substr(0, equals)),
               QString::fromLocal8Bit(entry.substr(equals + 1)));
  }
  process_.setProcessEnvironment(env);
  process_.setWorkingDirectory(QString::fromLocal8Bit(home_dir));

  QObject::connect(&process_, &QProcess::readyReadStandardOutput, &process_, [this] { Collect(); });
  QObject::connect(&process_, &QProcess::readyReadStandardError, &process_, [this] { Collect(); });
  QObject::connect(&process_, &QProcess::finished, &process_,
                   [this](int code, QProcess::ExitStatus status) {
                     // Output is drained before exited_ is set, so a wait that ends on exited_
                     // sees the last lines.
                     Collect();
                     crashed_ = status == QProcess::CrashExit;
                     exit_code_ = code;
                     exited_ = true;
                   });
  QObject::connect(&process_, &QProcess::errorOccurred, &process_,
                   [this](QProcess::ProcessError error) {
                     // QProcess sends no finished signal for a program that failed to start;
                     // without this the waits would run to their limit. exit_code_ stays -1.
                     if (error == QProcess::FailedToStart) exited_ = true;
                   });

  QStringList arguments;
  for (const std::string& arg : args) arguments << QString::fromLocal8Bit(arg);
  process_.start(QString::fromLocal8Bit(BinaryPath()), arguments);
  pid_ = process_.processId();
}

CliProcess::~CliProcess() {
  // Gives the handlers up to 5 seconds to run while out_ and err_ still exist: process_ is
  // declared before them and so destroyed after them.
  if (!exited_ && process_.state() != QProcess::NotRunning) {
    process_.kill();
    WaitForExit(5000);
  }
}

void CliProcess::Collect() {
  out_ += process_.readAllStandardOutput().toStdString();
  err_ += process_.readAllStandardError().toStdString();
}

bool CliProcess::WaitForLine(const std::string& line, int max_ms) {
  const std::string wanted = line + "\n";
  const auto has_line = [&] {
    // The match has to begin at the start of the output or after an LF: "undone" does not satisfy
    // a wait for "done".
    return out_.rfind(wanted, 0) == 0 || out_.find("\n" + wanted) != std::string::npos;
  };
  LoopbackServer::WaitUntil([&] { return has_line() || exited_; }, max_ms);
  return has_line();
}

bool CliProcess::WaitForExit(int max_ms) {
  return LoopbackServer::WaitUntil([this] { return exited_; }, max_ms);
}

void CliProcess::Signal(int signal_number) {
  // kill() with pid 0 would signal the test's own process group, and the pid of an ended child may
  // belong to another process.
  if (pid_ > 0 && !exited_) ::kill(static_cast<pid_t>(pid_), signal_number);
}

bool CliProcess::SignalPending(int signal_number) const {
  const std::string status = ReadFile("/proc/" + std::to_string(pid_) + "/status");
  // The masks are hexadecimal with signal n at bit n - 1: SIGTERM, 15, is 0x4000.
  const std::uint64_t bit = std::uint64_t{1} << (signal_number - 1);
  // SigPnd holds what is pending for the thread, ShdPnd for the whole process.
  for (const char* field : {"\nSigPnd:", "\nShdPnd:"}) {
    const std::size_t at = status.find(field);
    if (at == std::string::npos) continue;
    if (std::stoull(status.substr(at + std::strlen(field)), nullptr, 16) & bit) return true;
  }
  return false;
}

bool CliProcess::WaitUntilStopped(int max_ms) {
  // The state is the first field after the parenthesised program name.
  const auto stopped = [this] {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid_) + "/stat");
    const std::size_t name_end = stat.rfind(')');
    return name_end != std::string::npos && stat.compare(name_end, 3, ") T") == 0;
  };
  LoopbackServer::WaitUntil([&] { return stopped() || exited_; }, max_ms);
  return !exited_ && stopped();
}

std::vector<std::string> CliProcess::Lines() const {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Text after the last LF is left out: "a\nb" gives only "a".
  for (std::size_t end; (end = out_.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(out_.substr(start, end - start));
  return lines;
}

}  // namespace vok::testing
