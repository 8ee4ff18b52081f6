/*
 * Draws one picture at fixed pixel coordinates and gets the other sizes by scaling it, so a change
 * to the drawing shows at every size.
 */
#include "window/window_icon.h"

#include <QPainter>
#include <QPixmap>

namespace vok::window {
namespace {

QImage DrawAtDrawnSize() {
  QImage image(kWindowIconDrawnSize, kWindowIconDrawnSize, QImage::Format_ARGB32);
  image.fill(QColor(0, 128, 128));
  QPainter painter(&image);
  // The page, with its corner folded.
  const QPolygon page({QPoint(4, 3), QPoint(19, 3), QPoint(24, 8), QPoint(24, 29), QPoint(4, 29)});
  painter.setPen(Qt::black);
  painter.setBrush(Qt::white);
  painter.drawPolygon(page);
  painter.drawLine(19, 3, 19, 8);
  painter.drawLine(19, 8, 24, 8);
  // Lines of text.
  painter.setPen(QColor(128, 128, 128));
  for (int y = 12; y <= 26; y += 3) painter.drawLine(7, y, 21, y);
  // The light: red, blue, green.
  painter.setPen(Qt::black);
  const QColor lights[] = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 255, 0)};
  for (int i = 0; i < 3; ++i) {
    painter.setBrush(lights[i]);
    // With the one-pixel pen a box covers 5 by 7 pixels, so the step of 8 leaves one row free
    // between two boxes.
    painter.drawRect(26, 6 + i * 8, 4, 6);
  }
  // Painting has to end before the image is handed on, as the painter still refers to it.
  painter.end();
  return image;
}

}  // namespace

QImage DrawWindowIcon(int size) {
  const QImage drawn = DrawAtDrawnSize();
  if (size == kWindowIconDrawnSize) return drawn;
  // A size of 64 repeats pixels and keeps the edges sharp; 48 blends them.
  const Qt::TransformationMode mode =
      size % kWindowIconDrawnSize == 0 ? Qt::FastTransformation : Qt::SmoothTransformation;
  return drawn.scaled(size, size, Qt::IgnoreAspectRatio, mode);
}

QIcon MakeWindowIcon() { return QIcon(QPixmap::fromImage(DrawWindowIcon(kWindowIconDrawnSize))); }

}  // namespace vok::window
