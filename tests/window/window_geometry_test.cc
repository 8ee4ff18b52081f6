#include "window/window_geometry.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/twips.h"

namespace vok::window {
namespace {

constexpr int kMost = std::numeric_limits<int>::max();
constexpr int kLeast = std::numeric_limits<int>::min();

TEST(Twips, ConvertToTheNearestPixelAndBackWithoutOverflow) {
  // 7 / 15 is 0.47 and gives 0, while 8 / 15 is 0.53 and gives 1; negative values mirror this.
  const std::pair<int, int> to_pixels[] = {
      {0, 0},  {7, 0},   {8, 1},     {100, 7},           {7965, 531},
      {-7, 0}, {-8, -1}, {-100, -7}, {kMost, 143165576}, {kLeast, -143165577},
  };
  for (const auto& [twips, pixels] : to_pixels)
    EXPECT_EQ(platform::TwipsToPixels(twips), pixels) << twips;
  // 143165578 * 15 is 2147483670, just above the largest int, so the result stops at kMost.
  const std::pair<int, int> to_twips[] = {
      {7, 105}, {-7, -105}, {kMost, kMost}, {kLeast, kLeast}, {143165578, kMost},
  };
  for (const auto& [pixels, twips] : to_twips)
    EXPECT_EQ(platform::PixelsToTwips(pixels), twips) << pixels;
}

TEST(OuterPixelsFor, BringsAnyRectangleOntoTheDesktop) {
  const QRect screen(0, 0, 1280, 1024);
  const QRect two_screens(-1280, 0, 2560, 1024);
  const QRect small_screen(0, 0, 800, 600);
  // What the controls need, frame included.
  const QSize controls(531, 448);
  struct Case {
    TwipsBox twips;
    QRect desktop;
    QRect pixels;
  };
  const Case cases[] = {
      // On the screen: as saved.
      {{5610, 105, 7965, 6720}, screen, {374, 7, 531, 448}},
      {{1500, 3000, 9000, 7500}, screen, {100, 200, 600, 500}},
      // Smaller than the controls need, down to nothing: as large as they
      // need, so that none is cut and the window can be used.
      {{1500, 3000, 5000, 4000}, screen, {100, 200, 531, 448}},
      {{15, 15, 0, 0}, screen, {1, 1, 531, 448}},
      {{15, 15, 0, -150}, screen, {1, 1, 531, 448}},
      // Off an edge: moved back just far enough.
      {{-1500, 105, 7965, 6720}, screen, {0, 7, 531, 448}},
      {{19200, 15360, 7965, 6720}, screen, {749, 576, 531, 448}},
      // Larger than the desktop.
      {{0, 0, 30000, 30000}, screen, {0, 0, 1280, 1024}},
      // The extremes of an int.
      {{kMost, kMost, kMost, kMost}, screen, {0, 0, 1280, 1024}},
      {{kLeast, kLeast, kLeast, kLeast}, screen, {0, 0, 531, 448}},
      {{kLeast, kMost, kMost, kLeast}, screen, {0, 576, 1280, 448}},
      // A screen left of the first one.
      {{-15000, 1500, 7965, 6720}, two_screens, {-1000, 100, 531, 448}},
      {{kLeast, 0, 7965, 6720}, two_screens, {-1280, 0, 531, 448}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OuterPixelsFor(c.twips, c.desktop, controls), c.pixels) << c.twips;
  }
  // A screen smaller than the controls need (a large scale): as large as
  // the screen, which wins.
  EXPECT_EQ(OuterPixelsFor({0, 0, 7965, 6720}, small_screen, QSize(794, 650)),
            QRect(0, 0, 794, 600));
}

TEST(OuterPixelsFor, TheInsideIsTheOuterSizeLessTheFrameAndAtLeastAPixel) {
  const QMargins frame(1, 20, 1, 1);
  EXPECT_EQ(ClientSizeFor(QSize(531, 448), frame), QSize(529, 427));
  EXPECT_EQ(ClientSizeFor(QSize(2, 10), frame), QSize(1, 1));
  EXPECT_EQ(TwipsOf(QRect(374, 7, 531, 448)), (TwipsBox{5610, 105, 7965, 6720}));
}

}  // namespace
}  // namespace vok::window
