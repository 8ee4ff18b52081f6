#pragma once

#include "platform/dde_client.h"
#include "platform/dialogs.h"
#include "platform/program_starter.h"

namespace vok::window {

class MainWindow;

// The Browser button: opens the index that the window's fields point to at
// this moment in the browser of its BrowserPath (see
// output::OpenIndexInBrowser), with paths in the native style made full
// against the current directory.
void OpenIndexFromWindow(MainWindow& window, platform::ProgramStarter& starter,
                         platform::DdeClient& dde, platform::Dialogs& dialogs);

// Makes the Browser button of window call OpenIndexFromWindow. The references
// must outlive window.
void ConnectBrowserButton(MainWindow& window, platform::ProgramStarter& starter,
                          platform::DdeClient& dde, platform::Dialogs& dialogs);

}  // namespace vok::window
