#pragma once

#include <QRect>

namespace vok::platform {

// The windows were laid out in twips, 1/1440 inch; at the classic 96 pixels
// per inch that is 15 twips to a pixel.
inline constexpr int kTwipsPerPixel = 15;

// Twips to whole pixels, to the nearest pixel.
constexpr int TwipsToPixels(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

// A left, top, width, height rectangle given in twips, in pixels.
inline QRect TwipsRect(int left, int top, int width, int height) {
  return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
               TwipsToPixels(height));
}

}  // namespace vok::platform
