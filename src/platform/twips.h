#pragma once

#include <QRect>
#include <algorithm>
#include <limits>

namespace vok::platform {

// The windows were laid out in twips, 1/1440 inch; at the classic 96 pixels
// per inch that is 15 twips to a pixel.
inline constexpr int kTwipsPerPixel = 15;

// Twips to whole pixels, to the nearest pixel (halves upwards). Any int is
// taken, the extremes included.
constexpr int TwipsToPixels(int twips) {
  const long long shifted = static_cast<long long>(twips) + kTwipsPerPixel / 2;
  // Rounded down, also below zero.
  const long long whole =
      shifted >= 0 ? shifted / kTwipsPerPixel : -((-shifted + kTwipsPerPixel - 1) / kTwipsPerPixel);
  return static_cast<int>(whole);
}

// Pixels to twips, held to what an int holds.
constexpr int PixelsToTwips(int pixels) {
  const long long twips = static_cast<long long>(pixels) * kTwipsPerPixel;
  return static_cast<int>(std::clamp<long long>(twips, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

// A left, top, width, height rectangle given in twips, in pixels.
inline QRect TwipsRect(int left, int top, int width, int height) {
  return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
               TwipsToPixels(height));
}

}  // namespace vok::platform
