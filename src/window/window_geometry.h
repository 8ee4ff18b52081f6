#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

#include "window/control_table.h"

namespace vok::window {

// The outer rectangle of a window, frame included, in pixels for twips:
// left, top, width and height as lines 1 to 4 of the configuration file
// give them, made to fit desktop, the rectangle all screens together cover.
// A size is at least least (what the window's controls need) and at most
// the desktop's, which wins where the desktop is smaller, and never below a
// pixel; the window is moved as little as needed to lie on the desktop
// whole. Any int is taken, the extremes included; no
// arithmetic overflows.
QRect OuterPixelsFor(const TwipsBox& twips, const QRect& desktop, const QSize& least);

// The twips of an outer rectangle in pixels, each number at most what an
// int holds.
TwipsBox TwipsOf(const QRect& pixels);

// The size inside frame that makes a window outer large, at least a pixel
// each way.
QSize ClientSizeFor(const QSize& outer, const QMargins& frame);

}  // namespace vok::window
