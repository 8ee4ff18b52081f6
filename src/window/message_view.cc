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
  // bars out again at every line (the profile of a run showed it), and the
  // bar is always shown, so the box repaints itself instead.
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
  for (const Placed& placed : Arrange(nullptr)) {
    if (placed.top >= 0 && placed.top + placed.height <= bottom) shown.push_back(placed.line);
  }
  return shown;
}

int MessageView::LayOut(long long line, QTextLayout& layout) const {
  const std::string_view bytes = Line(line);
  layout.setText(QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size())));
  layout.setFont(font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  // Rows at whole multiples of the line spacing, so heights add up exactly.
  const int spacing = fontMetrics().lineSpacing();
  const qreal width = std::max(1, viewport()->width() - 2 * kMargin);
  int rows = 0;
  layout.beginLayout();
  for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
    row.setLineWidth(width);
    row.setPosition(QPointF(0, rows * spacing));
    ++rows;
  }
  layout.endLayout();
  return std::max(rows, 1) * spacing;
}

std::vector<MessageView::Placed> MessageView::Arrange(
    std::vector<std::unique_ptr<QTextLayout>>* layouts) const {
  std::vector<Placed> placed;
  const long long count = line_count();
  if (count == 0) return placed;
  const int top = kMargin;
  const int bottom = viewport()->height() - kMargin;
  auto lay_out = [&](long long line) {
    auto layout = std::make_unique<QTextLayout>();
    const int height = LayOut(line, *layout);
    if (layouts != nullptr) layouts->push_back(std::move(layout));
    return height;
  };

  // Upwards from the line at the bottom until the top is covered.
  const long long anchor = std::clamp<long long>(verticalScrollBar()->value(), 0, count - 1);
  int y = bottom;
  for (long long line = anchor; line >= 0 && y > top; --line) {
    const int height = lay_out(line);
    y -= height;
    placed.push_back({line, y, height});
  }
  std::reverse(placed.begin(), placed.end());
  if (layouts != nullptr) std::reverse(layouts->begin(), layouts->end());
  if (y <= top) return placed;

  // The first line was reached with room to spare: show the log from the
  // top, and the lines after the anchor below it.
  const int shift = top - y;
  for (Placed& p : placed) p.top += shift;
  y = bottom + shift;
  for (long long line = anchor + 1; line < count && y < bottom; ++line) {
    const int height = lay_out(line);
    placed.push_back({line, y, height});
    y += height;
  }
  return placed;
}

void MessageView::paintEvent(QPaintEvent*) {
  std::vector<std::unique_ptr<QTextLayout>> layouts;
  const std::vector<Placed> placed = Arrange(&layouts);
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::Text));
  for (std::size_t i = 0; i < placed.size(); ++i)
    layouts[i]->draw(&painter, QPointF(kMargin, placed[i].top));
}

void MessageView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBar();
}

void MessageView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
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
