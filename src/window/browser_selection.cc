#include "window/browser_selection.h"

#include <algorithm>
#include <utility>

#include "platform/ascii.h"
#include "platform/quoted.h"

namespace vok::window {

void SelectBrowser(platform::Dialogs& dialogs, platform::MessageLog& log, std::string* browser_path,
                   platform::PathStyle style) {
  const ProgramFilter& programs = ProgramFilterOf(style);
  std::string chosen = dialogs.OpenFile(programs.pattern, programs.filter);
  // Lower-casing before the comparison below does not hide a cancel: the Windows preset "*.exe" is
  // already in lower case.
  if (style == platform::PathStyle::kWindows) chosen = ToLowerBytes(std::move(chosen));
  // An empty answer is a dialog that failed; it counts as cancelled.
  if (chosen == programs.pattern || chosen.empty()) {
    log.LogMessage("Browser not set");
    return;
  }
  *browser_path = chosen;
  log.LogMessage("Browser set to " + platform::Quoted(chosen));
}

std::string ToLowerBytes(std::string text) { return platform::AsciiLower(text); }

}  // namespace vok::window
