#include "cli/signal_bridge.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace vok::cli {
namespace {

int g_pipe[2] = {-1, -1};
// The write end as the handler sees it; -1 while no bridge holds the pipe.
volatile std::sig_atomic_t g_write_end = -1;
volatile std::sig_atomic_t g_stop_signals = 0;
// Set while a bridge holds the handlers; once it is gone they do nothing.
volatile std::sig_atomic_t g_active = 0;
// The bridge that holds the pipe and the handlers, if any.
const SignalBridge* g_holder = nullptr;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGUSR1};

// Runs in signal context: only async-signal-safe calls.
extern "C" void OnSignal(int signal_number) {
  if (!g_active) return;
  if (signal_number != SIGUSR1) g_stop_signals = g_stop_signals + 1;
  if (signal_number != SIGUSR1 && g_stop_signals >= 2) {
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);  // delivered as soon as this handler returns
    return;
  }
  const unsigned char byte = static_cast<unsigned char>(signal_number);
  // A full pipe drops the byte: a burst of signals is not worth more than
  // the ones already waiting.
  const int write_end = g_write_end;
  if (write_end < 0) return;
  [[maybe_unused]] const ssize_t written = ::write(write_end, &byte, 1);
}

}  // namespace

SignalBridge::SignalBridge(std::function<void(int)> on_stop, std::function<void()> on_skip)
    : on_stop_(std::move(on_stop)), on_skip_(std::move(on_skip)) {
  // The pipe and the handlers are the process's: a second bridge would take
  // them from the first.
  if (g_holder != nullptr) {
    failure_ = "another signal bridge holds them";
    return;
  }
  g_holder = this;
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    failure_ = std::strerror(errno);
    g_pipe[0] = g_pipe[1] = -1;
    return;
  }
  g_stop_signals = 0;
  g_write_end = g_pipe[1];
  g_active = 1;
  notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                   [this] { Drain(); });

  struct sigaction action = {};
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) sigaddset(&action.sa_mask, s);
  for (int s : kSignals) {
    if (::sigaction(s, &action, nullptr) != 0 && failure_.empty()) failure_ = std::strerror(errno);
  }
}

SignalBridge::~SignalBridge() {
  if (g_holder != this) return;
  g_holder = nullptr;
  // The handlers stay, doing nothing: put back to their defaults, a skip
  // signal that came while the program ends would end it by that signal,
  // and a stop signal would take its exit status.
  g_active = 0;
  g_write_end = -1;
  notifier_.reset();
  for (int& fd : g_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void SignalBridge::EndBySignal(int signal_number) {
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
  std::_Exit(128 + signal_number);  // only if the default action did not end it
}

void SignalBridge::Drain() {
  unsigned char bytes[64];
  ssize_t n;
  while ((n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      if (bytes[i] == SIGUSR1) {
        if (on_skip_) on_skip_();
      } else if (on_stop_) {
        on_stop_(bytes[i]);
      }
    }
  }
}

}  // namespace vok::cli
