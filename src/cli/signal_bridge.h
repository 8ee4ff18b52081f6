#pragma once

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace vok::cli {

// Turns the program's signals into the window's two buttons, run on the
// event loop of the calling thread. The handlers themselves only write the
// signal's number into a pipe (the self-pipe trick); a notifier on the read
// end calls on_stop or on_skip from whichever event loop is running, which
// during a run is the nested loop of a network wait or of the pause.
//
//   SIGINT, SIGTERM  the first one: on_stop with its number (the Stop
//                    button). A second one
//                    ends the program at once, inside the handler, as
//                    closing the window does: the disposition is put back
//                    and the signal raised again, so the parent sees the
//                    program ended by it. The kernel closes the connection.
//   SIGUSR1          on_skip (a click on the blue light).
//
// One bridge at a time per process: a second one fails while the first
// lives. When the bridge that set the handlers is destroyed they stay in
// place doing nothing, so that these signals are harmless until the
// program has ended.
class SignalBridge {
 public:
  SignalBridge(std::function<void(int signal_number)> on_stop, std::function<void()> on_skip);
  ~SignalBridge();

  SignalBridge(const SignalBridge&) = delete;
  SignalBridge& operator=(const SignalBridge&) = delete;

  // False when the pipe or a handler could not be set up; failure() then
  // gives the system's text for what failed. The signals whose handler is
  // not set keep their default action, which ends the program.
  bool ok() const { return failure_.empty(); }
  const std::string& failure() const { return failure_; }

  // Ends the program at once by signal_number, with its default action.
  [[noreturn]] static void EndBySignal(int signal_number);

 private:
  void Drain();

  std::function<void(int)> on_stop_;
  std::function<void()> on_skip_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::string failure_;
};

}  // namespace vok::cli
