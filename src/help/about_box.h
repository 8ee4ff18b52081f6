#pragma once

#include "platform/dialogs.h"

namespace vok::help {

// The three lines of the about box, separated by CR LF.
inline constexpr const char* kAboutText =
    "Vok " VOK_VERSION
    "\r\nTurns a web search into a folder of pages to read offline.\r\n"
    "Copyright the Vok developers";
inline constexpr const char* kAboutTitle = "Vok database client";

// The about box: the notice above in a message box with an OK button and no
// icon; returns when the user has closed it.
void ShowAbout(platform::Dialogs& dialogs);

}  // namespace vok::help
