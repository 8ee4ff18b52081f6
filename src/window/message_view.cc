#include "window/message_view.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <limits>
#include <utility>

#include "platform/byte_text.h"

namespace vok::window {

namespace {

// Room between the box's edge and its text, in pixels.
constexpr int kMargin = 2;

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

MessageView::MessageView(QWidget* parent) : QAbstractScrollArea(parent) {
  // In the tab order, so that the keyboard can scroll it; typed characters
  // are refused by the window's display filter.
  setFocusPolicy(Qt::StrongFocus);
  // Long lines wrap at the box's width: it scrolls only up and down.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The box fills its own rectangle with the colour of what is behind it, so
  // that a repaint of its scroll bar or frame stops here instead of painting
  // the frame around it again at every line.
  setAutoFillBackground(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalScrollBar()->setSingleStep(1);
  viewport()->setCursor(Qt::IBeamCursor);
  UpdateScrollBar();
}

MessageView::~MessageView() = default;

void MessageView::LogMessage(const std::string& text) {
  starts_.push_back(text_.size());
  text_.append(text);
  text_.append(kLineEnd);
  // The newest line at the bottom of the box; what is shown is laid out at
  // the next repaint. The bar's signals would have the scroll area lay its
  // bars out again at every line, and the bar is always shown, so the box
  // repaints itself instead.
  QScrollBar* bar = verticalScrollBar();
  {
    const QSignalBlocker quiet(bar);
    bar->setMaximum(static_cast<int>(std::min<long long>(line_count() - 1, INT_MAX)));
    bar->setValue(bar->maximum());
  }
  viewport()->update();
}

std::string_view MessageView::Line(long long index) const {
  const auto at = static_cast<std::size_t>(index);
  const std::size_t begin = starts_[at];
  const std::size_t end = at + 1 < starts_.size() ? starts_[at + 1] : text_.size();
  return std::string_view(text_).substr(begin, end - begin - kLineEnd.size());
}

std::vector<long long> MessageView::LinesShown() const {
  std::vector<long long> shown;
  for (const Placed& placed : Arrange()) shown.push_back(placed.laid.line);
  return shown;
}

std::vector<long long> MessageView::WholeLinesShown() const {
  std::vector<long long> shown;
  const int bottom = viewport()->height();
  for (const Placed& placed : Arrange()) {
    if (placed.top >= 0 && placed.top + placed.laid.height <= bottom)
      shown.push_back(placed.laid.line);
  }
  return shown;
}

MessageView::Laid MessageView::LayOut(long long line) const {
  for (const Laid& laid : laid_) {
    if (laid.line == line) return laid;
  }
  auto layout = std::make_shared<QTextLayout>(platform::FromBytes(Line(line)), font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout->setTextOption(option);
  // Kept whole after endLayout, so that drawing does not shape it again.
  layout->setCacheEnabled(true);
  // Rows at whole multiples of the line spacing, so heights add up exactly.
  const int spacing = fontMetrics().lineSpacing();
  const qreal width = std::max(1, viewport()->width() - 2 * kMargin);
  int rows = 0;
  layout->beginLayout();
  for (QTextLine row = layout->createLine(); row.isValid(); row = layout->createLine()) {
    row.setLineWidth(width);
    row.setPosition(QPointF(0, rows * spacing));
    ++rows;
  }
  layout->endLayout();
  return Laid{line, std::max(rows, 1) * spacing, std::move(layout)};
}

std::vector<MessageView::Placed> MessageView::Arrange() const {
  std::vector<Placed> placed;
  const long long count = line_count();
  if (count == 0) {
    laid_.clear();
    return placed;
  }
  const int top = kMargin;
  const int bottom = viewport()->height() - kMargin;

  // Upwards from the line at the bottom while the lines fit whole: a line
  // cut at the top of the box would show as half a line. The line at the
  // bottom is shown even when it is taller than the box.
  const long long anchor = std::clamp<long long>(verticalScrollBar()->value(), 0, count - 1);
  int y = bottom;
  for (long long line = anchor; line >= 0 && y > top; --line) {
    Laid laid = LayOut(line);
    if (!placed.empty() && y - laid.height < top) break;
    y -= laid.height;
    placed.push_back({std::move(laid), y});
  }
  std::reverse(placed.begin(), placed.end());
  if (y > top && !placed.empty() && placed.front().laid.line == 0) {
    // The first line was reached with room to spare: show the log from the
    // top, and the lines after the anchor below it.
    const int shift = top - y;
    for (Placed& p : placed) p.top += shift;
    y = bottom + shift;
    for (long long line = anchor + 1; line < count && y < bottom; ++line) {
      Laid laid = LayOut(line);
      const int height = laid.height;
      if (y + height > bottom) break;
      placed.push_back({std::move(laid), y});
      y += height;
    }
  }
  laid_.clear();
  for (const Placed& p : placed) laid_.push_back(p.laid);
  return placed;
}

void MessageView::ForgetLayouts() { laid_.clear(); }

void MessageView::paintEvent(QPaintEvent*) {
  const std::vector<Placed> placed = Arrange();
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::Text));
  QTextLayout::FormatRange selected;
  selected.format.setBackground(palette().brush(QPalette::Highlight));
  selected.format.setForeground(palette().brush(QPalette::HighlightedText));
  for (const Placed& p : placed) {
    QList<QTextLayout::FormatRange> selections;
    qsizetype from = 0;
    qsizetype to = 0;
    if (SelectedPart(p.laid.line, &from, &to) && to > from) {
      selected.start = static_cast<int>(from);
      selected.length = static_cast<int>(to - from);
      selections.append(selected);
    }
    p.laid.layout->draw(&painter, QPointF(kMargin, p.top), selections);
  }
  // The Tab stop shows that it has the keyboard, as a text box shows its
  // caret: a dotted line round the text, of the text's colour.
  if (hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
    painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
  }
}

MessageView::Spot MessageView::SpotAt(const QPoint& point) const {
  const std::vector<Placed> placed = Arrange();
  if (placed.empty()) return {};
  if (point.y() < placed.front().top) return {placed.front().laid.line, 0};
  for (const Placed& p : placed) {
    if (point.y() >= p.top + p.laid.height) continue;
    const QTextLayout& layout = *p.laid.layout;
    const qreal y = point.y() - p.top;
    for (int i = 0; i < layout.lineCount(); ++i) {
      const QTextLine row = layout.lineAt(i);
      if (y >= row.y() + row.height() && i + 1 < layout.lineCount()) continue;
      return {p.laid.line, row.xToCursor(point.x() - kMargin)};
    }
    return {p.laid.line, layout.text().size()};
  }
  const Placed& last = placed.back();
  return {last.laid.line, last.laid.layout->text().size()};
}

bool MessageView::SelectionBounds(Spot* first, Spot* last) const {
  if (anchor_ == cursor_) return false;
  *first = std::min(anchor_, cursor_);
  *last = std::max(anchor_, cursor_);
  return true;
}

bool MessageView::SelectedPart(long long line, qsizetype* from, qsizetype* to) const {
  Spot first;
  Spot last;
  if (!SelectionBounds(&first, &last) || line < first.line || line > last.line) return false;
  *from = line == first.line ? first.offset : 0;
  *to = line == last.line ? last.offset : std::numeric_limits<int>::max();
  return true;
}

QString MessageView::SelectedText() const {
  Spot first;
  Spot last;
  if (!SelectionBounds(&first, &last)) return QString();
  QString text;
  for (long long line = first.line; line <= last.line; ++line) {
    const QString shown = platform::FromBytes(Line(line));
    const qsizetype from = line == first.line ? first.offset : 0;
    const qsizetype to = line == last.line ? last.offset : shown.size();
    if (line != first.line) text += QLatin1Char('\n');
    text += shown.mid(from, std::max<qsizetype>(to - from, 0));
  }
  return text;
}

void MessageView::SelectAll() {
  if (line_count() == 0) return;
  anchor_ = {0, 0};
  cursor_ = {line_count() - 1, platform::FromBytes(Line(line_count() - 1)).size()};
  OfferSelection();
  viewport()->update();
}

void MessageView::Copy() const {
  const QString text = SelectedText();
  if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

void MessageView::OfferSelection() const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QString text = SelectedText();
  if (clipboard->supportsSelection() && !text.isEmpty())
    clipboard->setText(text, QClipboard::Selection);
}

QMenu* MessageView::MakeContextMenu() {
  auto* menu = new QMenu(this);
  QAction* copy = menu->addAction(tr("&Copy"), this, &MessageView::Copy);
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(anchor_ != cursor_);
  QAction* all = menu->addAction(tr("Select &All"), this, &MessageView::SelectAll);
  all->setShortcut(QKeySequence::SelectAll);
  all->setEnabled(line_count() > 0);
  return menu;
}

void MessageView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    Copy();
  } else if (event->matches(QKeySequence::SelectAll)) {
    SelectAll();
  } else {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  event->accept();
}

void MessageView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  const Spot spot = SpotAt(event->position().toPoint());
  // Shift extends the selection there is.
  if (!(event->modifiers() & Qt::ShiftModifier)) anchor_ = spot;
  cursor_ = spot;
  selecting_ = true;
  viewport()->update();
  event->accept();
}

void MessageView::mouseMoveEvent(QMouseEvent* event) {
  if (!selecting_) return;
  const QPoint point = event->position().toPoint();
  // Dragging past the top or the bottom scrolls a line at a time.
  QScrollBar* bar = verticalScrollBar();
  if (point.y() < 0) bar->setValue(bar->value() - 1);
  if (point.y() >= viewport()->height()) bar->setValue(bar->value() + 1);
  cursor_ = SpotAt(point);
  viewport()->update();
  event->accept();
}

void MessageView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !selecting_) {
    QAbstractScrollArea::mouseReleaseEvent(event);
    return;
  }
  selecting_ = false;
  OfferSelection();
  event->accept();
}

void MessageView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = MakeContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void MessageView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  ForgetLayouts();
  UpdateScrollBar();
}

void MessageView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void MessageView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

void MessageView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    ForgetLayouts();
    UpdateScrollBar();
    viewport()->update();
  }
}

void MessageView::scrollContentsBy(int, int) { viewport()->update(); }

void MessageView::UpdateScrollBar() {
  QScrollBar* bar = verticalScrollBar();
  const int rows = (viewport()->height() - 2 * kMargin) / fontMetrics().lineSpacing();
  bar->setPageStep(std::max(rows, 1));
  bar->setRange(0, static_cast<int>(std::clamp<long long>(line_count() - 1, 0, INT_MAX)));
}

}  // namespace vok::window
