#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vok::testing {

// The contrast ratio of two colours given as 0xRRGGBB (a byte above them, as
// the alpha of a QRgb, is not looked at), as the Web Content Accessibility
// Guidelines define it: 1 for none, 21 for black on white. Text reads well
// at 4.5 and above, large or dimmed text at 3.
inline double Contrast(std::uint32_t a, std::uint32_t b) {
  const auto luminance = [](std::uint32_t rgb) {
    const auto channel = [](std::uint32_t value) {
      const double s = value / 255.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16 & 0xFF) + 0.7152 * channel(rgb >> 8 & 0xFF) +
           0.0722 * channel(rgb & 0xFF);
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace vok::testing
