#pragma once

#include <cstdint>

#include "platform/contrast.h"

namespace vok::testing {

// platform::ContrastRatio of two colours given as 0xRRGGBB (a byte above
// them, as the alpha of a QRgb, is not looked at).
inline double Contrast(std::uint32_t a, std::uint32_t b) {
  const auto colour = [](std::uint32_t rgb) {
    return platform::MakeColour(static_cast<int>(rgb >> 16 & 0xFF),
                                static_cast<int>(rgb >> 8 & 0xFF), static_cast<int>(rgb & 0xFF));
  };
  return platform::ContrastRatio(colour(a), colour(b));
}

}  // namespace vok::testing
