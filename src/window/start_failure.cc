/*
 * Reports the failure on standard error first and flushes it, so the line is out before the
 * message box is asked for.
 */
#include "window/start_failure.h"

#include <cstdio>

#include "platform/program_title.h"

namespace vok::window {

void ShowStartFailure(const std::string& sentence, platform::Dialogs& dialogs) {
  std::fprintf(stderr, "vok: %s\n", sentence.c_str());
  std::fflush(stderr);
  dialogs.ShowMessage(sentence, platform::kProgramTitle, platform::MessageButtons::kOk,
                      platform::MessageIcon::kExclamation);
}

}  // namespace vok::window
