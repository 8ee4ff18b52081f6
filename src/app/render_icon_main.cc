// vok-render-icon: writes the window's icon as PNG files, for the desktop's
// icon theme. Run by the build; not installed.
//
//   vok-render-icon SIZE FILE [SIZE FILE]...
#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "window/window_icon.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 == 0) {
    std::fputs("usage: vok-render-icon SIZE FILE [SIZE FILE]...\n", stderr);
    return 2;
  }
  // An image is drawn and saved without a window system, so no application
  // object is made.
  for (int i = 1; i + 1 < argc; i += 2) {
    const int size = std::atoi(argv[i]);
    if (size < 1 || size > 1024) {
      std::fprintf(stderr, "vok-render-icon: bad size %s\n", argv[i]);
      return 2;
    }
    if (!vok::window::DrawWindowIcon(size).save(QString::fromLocal8Bit(argv[i + 1]), "PNG")) {
      std::fprintf(stderr, "vok-render-icon: cannot write %s\n", argv[i + 1]);
      return 1;
    }
  }
  return 0;
}
