#pragma once

#include <QAbstractScrollArea>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/message_log.h"

class QMenu;
class QTextLayout;

namespace vok::window {

// The message log of the window: a display-only box of lines that only ever
// grows at its end, with a vertical scroll bar. The lines are kept as the
// bytes they were logged with, one after the other, each followed by CR LF,
// plus where each starts; nothing is laid out when a line arrives. Painting
// lays out only the lines in view, wrapped at the box's width, so a line
// costs the same however long the log has grown, and lines that arrive
// faster than the window repaints cost no more than its repaints.
//
// The scroll bar counts lines: its value is the line shown at the bottom of
// the box, so following the end is setting it to the last line. Near the top
// the first lines are shown from the top of the box, as a text box would.
//
// Typing changes nothing, but text can be selected with the mouse (or all of
// it with Ctrl+A or the context menu) and copied with Ctrl+C or the context
// menu's "Copy"; on X11 a selection is also offered as the primary selection.
class MessageView : public QAbstractScrollArea, public platform::MessageLog {
  Q_OBJECT

 public:
  explicit MessageView(QWidget* parent = nullptr);
  ~MessageView() override;

  // MessageLog: appends the bytes of text as a line and brings the newest
  // line into view. The bytes are shown as FromBytes reads them.
  void LogMessage(const std::string& text) override;

  // The log's text: every line followed by CR LF, oldest first, byte for byte.
  const std::string& Text() const { return text_; }
  // Lines logged so far (an empty log has none, a log of one empty line one).
  long long line_count() const { return static_cast<long long>(starts_.size()); }
  // The bytes of one line, without its CR LF; index must be below line_count().
  std::string_view Line(long long index) const;
  // The lines the box shows at its present size and scroll position, top to
  // bottom; WholeLinesShown those of them it shows whole, which is all of
  // them but for a single line taller than the box.
  std::vector<long long> LinesShown() const;
  std::vector<long long> WholeLinesShown() const;

  // The selected text, its lines joined by "\n"; empty when nothing is.
  QString SelectedText() const;
  void SelectAll();
  // Puts the selected text on the clipboard; nothing when none is selected.
  void Copy() const;
  // The menu the right mouse button opens: "&Copy" (only with a selection)
  // and "Select &All". The caller owns it.
  QMenu* MakeContextMenu();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // A place between two characters: a line and the number of characters of
  // its text (as shown) before it.
  struct Spot {
    long long line = 0;
    qsizetype offset = 0;
    auto operator<=>(const Spot&) const = default;
  };
  // One line wrapped at the box's width.
  struct Laid {
    long long line;
    int height;  // in pixels
    std::shared_ptr<QTextLayout> layout;
  };
  // A laid-out line placed in the box, its top in viewport coordinates.
  struct Placed {
    Laid laid;
    int top;
  };

  // Places the lines in view for the scroll bar's value.
  std::vector<Placed> Arrange() const;
  // The line wrapped at the box's width, from the last arrangement if it
  // was in view then.
  Laid LayOut(long long line) const;
  // Forgets the laid-out lines: the width or the font changed.
  void ForgetLayouts();
  // Keeps the scroll bar's range and page step in step with the lines.
  void UpdateScrollBar();
  // The spot nearest to point, in the viewport's coordinates.
  Spot SpotAt(const QPoint& point) const;
  // The part of line that the selection covers, as characters from and to.
  bool SelectedPart(long long line, qsizetype* from, qsizetype* to) const;
  // The selection's ends, first to last; false when nothing is selected.
  bool SelectionBounds(Spot* first, Spot* last) const;
  // Offers the selection as X11's primary selection.
  void OfferSelection() const;

  std::string text_;
  std::vector<std::size_t> starts_;  // where each line begins in text_
  // The lines of the last arrangement: the next repaint, one line later,
  // shows mostly the same lines, and a line never changes once logged.
  mutable std::vector<Laid> laid_;
  // Where the selection began and where it ends now.
  Spot anchor_;
  Spot cursor_;
  bool selecting_ = false;
};

}  // namespace vok::window
