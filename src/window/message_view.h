#pragma once

#include <QPlainTextEdit>

#include <string>

#include "platform/message_log.h"

namespace vok::window {

// The message log of the window: a display-only multi-line box that only
// ever grows at its end. Appending inserts one block at the end of the
// document, so line 100,000 costs what line 100 did, and keeps the caret and
// the view at the last line.
class MessageView : public QPlainTextEdit, public platform::MessageLog {
  Q_OBJECT

 public:
  explicit MessageView(QWidget* parent = nullptr);

  // MessageLog: the bytes of text shown in the local 8-bit encoding.
  void LogMessage(const std::string& text) override;

  // Lines logged so far (an empty log has none, a log of one empty line one).
  long long line_count() const { return lines_; }

 private:
  long long lines_ = 0;
};

}  // namespace vok::window
