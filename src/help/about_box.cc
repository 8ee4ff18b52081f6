/*
 * Passes the fixed notice and title to the dialogs it is given, and keeps no state.
 */
#include "help/about_box.h"

namespace vok::help {

void ShowAbout(platform::Dialogs& dialogs) {
  dialogs.ShowMessage(kAboutText, kAboutTitle, platform::MessageButtons::kOk,
                      platform::MessageIcon::kNone);
}

}  // namespace vok::help
