#pragma once

#include <string>

#include "platform/dialogs.h"
#include "platform/message_log.h"
#include "platform/path_rules.h"

namespace vok::window {

// What the open-file dialog is preset to, and so holds when the user chose
// nothing, and the files it lists. Windows programs end in ".exe"; elsewhere
// a program's name says nothing of what it is, so every file is listed.
struct ProgramFilter {
  const char* pattern;
  const char* filter;
};
inline constexpr ProgramFilter kWindowsPrograms{"*.exe", "Executable Files (*.exe)"};
inline constexpr ProgramFilter kPosixPrograms{"*", "All Files (*)"};
constexpr const ProgramFilter& ProgramFilterOf(platform::PathStyle style) {
  return style == platform::PathStyle::kWindows ? kWindowsPrograms : kPosixPrograms;
}

// Lets the user choose the browser program: shows the open-file dialog with
// the ProgramFilterOf the path style and, when a file was chosen, stores its path in
// *browser_path and logs "Browser set to "PATH"". A cancelled dialog logs
// "Browser not set" and leaves *browser_path as it was.
//
// Under the Windows path style the path is lower-cased, as that file system
// ignores case. Elsewhere case is part of the name: a lower-cased path would
// name another file or none, so it is kept as chosen.
void SelectBrowser(platform::Dialogs& dialogs, platform::MessageLog& log, std::string* browser_path,
                   platform::PathStyle style = platform::NativePathStyle());

// text lower-cased byte for byte, letters A to Z only: a browser path is
// bytes and no character set is assumed.
std::string ToLowerBytes(std::string text);

}  // namespace vok::window
