#include "window/state_light.h"

#include <QMouseEvent>
#include <QPainter>

namespace vok::window {

StateLight::StateLight(QWidget* parent) : QWidget(parent) {
  // The light is looked at and clicked, never typed into.
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void StateLight::SetColour(platform::Colour colour) {
  if (colour == colour_) return;
  colour_ = colour;
  update();
}

void StateLight::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(platform::RedOf(colour_), platform::GreenOf(colour_),
                                  platform::BlueOf(colour_)));
}

void StateLight::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void StateLight::mouseReleaseEvent(QMouseEvent* event) {
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  // Clickability is looked at when the click completes: a click that began
  // while the light was blue but ends after the page is done is no Skip.
  if (click && clickable_) Q_EMIT clicked();
}

}  // namespace vok::window
