#include "window/message_view.h"

#include <QScrollBar>
#include <QTextCursor>

namespace vok::window {

MessageView::MessageView(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  // Read-only, but the caret can still be moved to read and select.
  setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  // Long lines wrap at the box's width: it scrolls only up and down.
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setUndoRedoEnabled(false);
}

void MessageView::LogMessage(const std::string& text) {
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  // The empty document already holds the first (empty) block; an empty
  // first line must still count, so the count decides, not the text.
  if (lines_ > 0) cursor.insertBlock();
  cursor.insertText(QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
  ++lines_;
  setTextCursor(cursor);
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

}  // namespace vok::window
