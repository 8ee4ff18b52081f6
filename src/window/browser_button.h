#pragma once

#include <string>

#include "platform/dialogs.h"
#include "platform/path_rules.h"
#include "platform/program_starter.h"

namespace vok::window {

class MainWindow;

// What the Browser button reads at the moment of the click.
struct BrowserLaunchFields {
  std::string browser_path;     // BrowserPath; empty: no browser configured
  std::string page_dir_text;    // PageDirBox
  std::string index_name_text;  // FetchedHtmText
};

// The address of the index the fields point to. POSIX: "file://" + the full
// path of the index, which begins with "/". Windows: "file:///" + the path
// with its backslashes. Every byte but letters, digits, "-._~", the
// separators and ":" is written as "%" and two hex digits, so a "#", "?",
// "%" or blank in a folder's name stays part of the path; an empty index
// name gives "fetched.htm" and a directory ending in the separator keeps it,
// so two separators stand before the name.
std::string IndexAddressOf(const std::string& page_dir_text, const std::string& index_name_text,
                           platform::PathStyle style, const platform::PathContext& context);

// The Browser button. Shows "Could not find browser: "PATH"" when no file
// exists at the path, and the platform's error text followed on a line of
// its own by the likely reason in plain words when the program cannot be
// started; otherwise starts the program with the index address as its one
// argument, without waiting. With no browser configured it shows "No browser
// has been configured." CR LF "See "File->Browser" menu." and offers to open
// the index with the desktop's default browser instead (Yes/No); Yes does.
// Messages are shown under the program's title, "Vok", the error messages
// with an OK button and the exclamation icon.
void OpenIndexInBrowser(const BrowserLaunchFields& fields, platform::PathStyle style,
                        const platform::PathContext& context, platform::ProgramStarter& starter,
                        platform::Dialogs& dialogs);

// OpenIndexInBrowser for the fields of window as they are now, with paths in
// the native style made full against the current directory.
void OpenIndexFromWindow(MainWindow& window, platform::ProgramStarter& starter,
                         platform::Dialogs& dialogs);

// Makes the Browser button of window call OpenIndexFromWindow. The references
// must outlive window.
void ConnectBrowserButton(MainWindow& window, platform::ProgramStarter& starter,
                          platform::Dialogs& dialogs);

}  // namespace vok::window
