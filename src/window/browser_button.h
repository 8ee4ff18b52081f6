#pragma once

#include <string>

#include "platform/dde_client.h"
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
// with its backslashes. Nothing is escaped; an empty index name gives
// "fetched.htm" and a directory ending in the separator keeps it, so two
// separators stand before the name.
std::string IndexAddressOf(const std::string& page_dir_text, const std::string& index_name_text,
                           platform::PathStyle style, const platform::PathContext& context);

// The item of the request that asks a browser to open address: the address,
// an empty file name, the window identifier 0xFFFFFFFF and the flags 0.
std::string OpenUrlItemOf(const std::string& address);

// The Browser button. Shows "No browser has been configured." CR LF "See
// "File->Browser" menu." when no browser is set, "Could not find browser:
// "PATH"" when no file exists at the path, the platform's error text followed
// on a line of its own by the likely reason in plain words when the program
// cannot be started; otherwise starts the program without arguments
// and without waiting and, when its path contains "netscape" in any letter
// case, sends one request to service "Netscape", topic "WWW_OpenURL" for the
// index address. Failures of the request are ignored. Messages are shown with
// an OK button and the exclamation icon under the program's title, "Vok".
void OpenIndexInBrowser(const BrowserLaunchFields& fields, platform::PathStyle style,
                        const platform::PathContext& context, platform::ProgramStarter& starter,
                        platform::DdeClient& dde, platform::Dialogs& dialogs);

// OpenIndexInBrowser for the fields of window as they are now, with paths in
// the native style made full against the current directory.
void OpenIndexFromWindow(MainWindow& window, platform::ProgramStarter& starter,
                         platform::DdeClient& dde, platform::Dialogs& dialogs);

// Makes the Browser button of window call OpenIndexFromWindow. The references
// must outlive window.
void ConnectBrowserButton(MainWindow& window, platform::ProgramStarter& starter,
                          platform::DdeClient& dde, platform::Dialogs& dialogs);

}  // namespace vok::window
