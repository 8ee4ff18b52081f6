#include "window/message_view.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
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

  // Upwards from the line at the bottom until the top is covered.
  const long long anchor = std::clamp<long long>(verticalScrollBar()->value(), 0, count - 1);
  int y = bottom;
  for (long long line = anchor; line >= 0 && y > top; --line) {
    Laid laid = LayOut(line);
    y -= laid.height;
    placed.push_back({std::move(laid), y});
  }
  std::reverse(placed.begin(), placed.end());
  if (y > top && !placed.empty()) {
    // The first line was reached with room to spare: show the log from the
    // top, and the lines after the anchor below it.
    const int shift = top - y;
    for (Placed& p : placed) p.top += shift;
    y = bottom + shift;
    for (long long line = anchor + 1; line < count && y < bottom; ++line) {
      Laid laid = LayOut(line);
      const int height = laid.height;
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
  for (const Placed& p : placed) p.laid.layout->draw(&painter, QPointF(kMargin, p.top));
}

void MessageView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  ForgetLayouts();
  UpdateScrollBar();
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
