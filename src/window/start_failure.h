#pragma once

#include <string>

#include "platform/dialogs.h"

namespace vok::window {

// Tells the user why the vok program ends before its window opens: the
// sentence goes to standard error after "vok: ", and into a message box
// (OK, the exclamation icon, the program's title "Vok"), since a program
// started from the desktop's menu has no terminal to show the line.
void ShowStartFailure(const std::string& sentence, platform::Dialogs& dialogs);

}  // namespace vok::window
