#include "window/push_button.h"

#include <QPainter>
#include <QPen>
#include <QStyleOptionButton>

namespace vok::window {

PushButton::PushButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  // Outside a dialog this only makes Enter press the button with the focus.
  setAutoDefault(true);
}

void PushButton::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  if (!hasFocus()) return;
  QStyleOptionButton option;
  initStyleOption(&option);
  const QRect caption = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
  QPainter painter(this);
  QPen dotted(palette().color(QPalette::ButtonText), 1, Qt::DotLine);
  painter.setPen(dotted);
  painter.drawRect(caption.adjusted(1, 1, -2, -2));
}

}  // namespace vok::window
