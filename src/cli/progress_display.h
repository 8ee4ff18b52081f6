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
//
// The line is cut to one column less than the terminal is wide, by the
// columns its characters take (a wide one takes two), since a
// line that wraps cannot be erased in place; the width is read at every
// draw and looked at every kWidthCheckMs besides, so that a terminal made
// narrower or wider gets the line drawn again to its new width.
class ProgressDisplay : public platform::MessageLog {
 public:
  static constexpr int kIntervalMs = 100;
  static constexpr int kWidthCheckMs = 250;

  // status() gives the text of the line. log_on_terminal tells whether the
  // inner log writes to the same terminal. columns() gives the terminal's
  // width now, 0 when it is not known (then nothing is cut); when empty, the
  // terminal is asked.
  ProgressDisplay(platform::MessageLog& inner, std::FILE* terminal, bool log_on_terminal,
                  std::function<std::string()> status, std::function<int()> columns = {});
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
  std::function<int()> columns_;
  int drawn_columns_ = 0;  // the width the line was last drawn for
  QElapsedTimer since_draw_;
  QTimer pending_;
  QTimer width_check_;
  bool shown_ = false;
  bool finished_ = false;
};

// The progress line for a view: the counters and what the light says.
std::string ProgressLine(const CliView& view);

}  // namespace vok::cli
