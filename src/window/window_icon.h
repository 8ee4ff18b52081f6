#pragma once

#include <QIcon>

namespace vok::window {

// The window's own icon, drawn in code at 32 by 32 pixels: a page on a teal
// ground with the three colours of the state light down its side.
QIcon MakeWindowIcon();

}  // namespace vok::window
