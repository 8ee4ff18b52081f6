/*
 * Packs red, green and blue into one integer, red in the lowest byte, and takes them apart by
 * shift and mask.
 */
#pragma once

#include <cstdint>

namespace vok::platform {

// A 24-bit colour held as one integer: red + 256 * green + 65536 * blue.
using Colour = std::int32_t;

// Each part must be 0 to 255: nothing is clamped, so a red of 256 reads back as red 0, green 1.
constexpr Colour MakeColour(int red, int green, int blue) {
  return red + 256 * green + 65536 * blue;
}
constexpr int RedOf(Colour c) { return c & 0xFF; }
constexpr int GreenOf(Colour c) { return (c >> 8) & 0xFF; }
constexpr int BlueOf(Colour c) { return (c >> 16) & 0xFF; }

inline constexpr Colour kWhite = MakeColour(255, 255, 255);      // 16777215
inline constexpr Colour kLightGrey = MakeColour(192, 192, 192);  // 12632256
inline constexpr Colour kTeal = MakeColour(0, 128, 128);         // 8421376
inline constexpr Colour kGreen = MakeColour(0, 255, 0);          // 65280
inline constexpr Colour kRed = MakeColour(255, 0, 0);            // 255
inline constexpr Colour kBlue = MakeColour(0, 0, 255);           // 16711680

static_assert(kWhite == 16777215 && kLightGrey == 12632256 && kTeal == 8421376);
// Pins the byte order: with red and blue swapped in MakeColour, kRed would be 16711680 and the
// build would stop.
static_assert(kGreen == 65280 && kRed == 255 && kBlue == 16711680);

}  // namespace vok::platform
