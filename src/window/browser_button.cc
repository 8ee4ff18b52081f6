#include "window/browser_button.h"

#include <QObject>

#include "output/browser_launch.h"
#include "platform/path_rules.h"
#include "window/main_window.h"

namespace vok::window {

void OpenIndexFromWindow(MainWindow& window, platform::ProgramStarter& starter,
                         platform::DdeClient& dde, platform::Dialogs& dialogs) {
  const output::BrowserLaunchFields fields{window.browser_path(), window.FieldText("PageDirBox"),
                                           window.FieldText("FetchedHtmText")};
  output::OpenIndexInBrowser(fields, platform::NativePathStyle(), platform::CurrentPathContext(),
                             starter, dde, dialogs);
}

void ConnectBrowserButton(MainWindow& window, platform::ProgramStarter& starter,
                          platform::DdeClient& dde, platform::Dialogs& dialogs) {
  QObject::connect(
      &window, &MainWindow::BrowserRequested, &window,
      [&window, &starter, &dde, &dialogs] { OpenIndexFromWindow(window, starter, dde, dialogs); });
}

}  // namespace vok::window
