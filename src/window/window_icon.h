#pragma once

#include <QIcon>
#include <QImage>

namespace vok::window {

// The window's own icon: a page on a teal ground with the three colours of
// the state light down its side, drawn in code at 32 by 32 pixels. The
// desktop's icon files are made from the same picture at build time.
QIcon MakeWindowIcon();

// The picture at size by size pixels: at 32 as drawn, at a multiple of 32
// each pixel a square of pixels, at any other size scaled smoothly.
QImage DrawWindowIcon(int size);

inline constexpr int kWindowIconDrawnSize = 32;

}  // namespace vok::window
