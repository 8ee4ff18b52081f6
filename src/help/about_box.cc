/*
 * Joins the title, the version and two fixed lines into one message; VOK_VERSION has to be a
 * string literal, since the compiler pastes it to its neighbours.
 */
#include "help/about_box.h"

#include <string>

#include "platform/program_title.h"

namespace vok::help {

void ShowAbout(platform::Dialogs& dialogs) {
  const std::string text = std::string(platform::kProgramTitle) +
                           " " VOK_VERSION
                           "\r\nTurns a web search into a folder of pages to read offline.\r\n"
                           "Copyright the Vok developers";
  dialogs.ShowMessage(text, platform::kProgramLongTitle, platform::MessageButtons::kOk,
                      platform::MessageIcon::kNone);
}

}  // namespace vok::help
