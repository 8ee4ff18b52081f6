#include "window/window_geometry.h"

#include <algorithm>

#include "platform/twips.h"

namespace vok::window {
namespace {

using platform::PixelsToTwips;
using platform::TwipsToPixels;

// A length held between least and room (room wins when it is smaller), at
// least a pixel.
long long Length(int twips, long long least, long long room) {
  return std::max(std::min(std::max<long long>(TwipsToPixels(twips), least), room), 1LL);
}

// Brings a window of length size that starts at start onto the stretch of
// length room that starts at from; one too long for it starts at from.
long long Fit(int twips_start, long long size, long long from, long long room) {
  return std::max(std::min<long long>(TwipsToPixels(twips_start), from + room - size), from);
}

}  // namespace

QRect OuterPixelsFor(const TwipsBox& twips, const QRect& desktop, const QSize& least) {
  const long long room_x = desktop.width();
  const long long room_y = desktop.height();
  const long long width = Length(twips.width, least.width(), room_x);
  const long long height = Length(twips.height, least.height(), room_y);
  const long long left = Fit(twips.left, width, desktop.left(), room_x);
  const long long top = Fit(twips.top, height, desktop.top(), room_y);
  return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
               static_cast<int>(height));
}

TwipsBox TwipsOf(const QRect& pixels) {
  return TwipsBox{PixelsToTwips(pixels.x()), PixelsToTwips(pixels.y()),
                  PixelsToTwips(pixels.width()), PixelsToTwips(pixels.height())};
}

QSize ClientSizeFor(const QSize& outer, const QMargins& frame) {
  return QSize(std::max(outer.width() - frame.left() - frame.right(), 1),
               std::max(outer.height() - frame.top() - frame.bottom(), 1));
}

}  // namespace vok::window
