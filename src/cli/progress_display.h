#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <string>

#include "cli/cli_view.h"
#include "platform/message_log.h"

namespace vok::cli {

// A one-line progress display on a terminal, redrawn in place. It stands in
// front of the message log: when the log lines go to the same terminal, the
// progress line is erased before each of them and drawn again below.
// Redrawing is cheap and happens at most every 100 ms; a change that comes
// sooner is drawn by a timer, which runs inside the run's network waits.
class ProgressDisplay : public platform::MessageLog {
 public:
  static constexpr int kIntervalMs = 100;

  // status() gives the text of the line. log_on_terminal tells whether the
  // inner log writes to the same terminal.
  ProgressDisplay(platform::MessageLog& inner, std::FILE* terminal, bool log_on_terminal,
                  std::function<std::string()> status);
  ~ProgressDisplay() override;

  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  void LogMessage(const std::string& text) override;
  // The status has changed: draws it now or soon.
  void Changed();
  // Erases the line for good.
  void Finish();

 private:
  void Draw();
  void Erase();

  platform::MessageLog& inner_;
  std::FILE* terminal_;
  bool log_on_terminal_;
  std::function<std::string()> status_;
  QElapsedTimer since_draw_;
  QTimer pending_;
  bool shown_ = false;
  bool finished_ = false;
};

// The progress line for a view: the counters and what the light says.
std::string ProgressLine(const CliView& view);

}  // namespace vok::cli
