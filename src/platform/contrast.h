#pragma once

#include <algorithm>
#include <cmath>

#include "platform/colour.h"

namespace vok::platform {

// The contrast ratio of two colours as the Web Content Accessibility
// Guidelines define it: 1 for none, 21 for black on white. Text reads well
// at 4.5 and above, large or dimmed text at 3.
inline double ContrastRatio(Colour a, Colour b) {
  const auto luminance = [](Colour colour) {
    const auto channel = [](int value) {
      const double s = value / 255.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(RedOf(colour)) + 0.7152 * channel(GreenOf(colour)) +
           0.0722 * channel(BlueOf(colour));
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace vok::platform
