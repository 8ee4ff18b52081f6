#pragma once

#include "platform/dialogs.h"

namespace vok::help {

// The about box: three lines, the program's title and version, what it does
// and its copyright, in a message box titled with its long title, with an
// OK button and no icon; returns when the user has closed it.
void ShowAbout(platform::Dialogs& dialogs);

}  // namespace vok::help
