#include "window/browser_button.h"

#include <QObject>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "output/output_paths.h"
#include "platform/ascii.h"
#include "platform/hex_digits.h"
#include "platform/program_title.h"
#include "platform/quoted.h"
#include "window/main_window.h"

namespace vok::window {
namespace {

bool IsProgramFile(const std::string& path) {
  std::error_code error;
  // The error_code form returns false instead of throwing, so a path that cannot be examined
  // counts as no program, as does a directory.
  return std::filesystem::is_regular_file(path, error);
}

// Why the program file at path did not start, in words for the user: the
// system's own text ("execv: Permission denied") names a call and an error
// number, not what to do about it.
std::string StartFailureReason(const std::string& path) {
  using std::filesystem::perms;
  std::error_code error;
  const perms mode = std::filesystem::status(path, error).permissions();
  const perms runnable = perms::owner_exec | perms::group_exec | perms::others_exec;
  // One execute bit for anyone is enough to skip this reason: mode 0644 masked with 0111 leaves 0
  // and lands here, 0755 leaves 0111 and does not. A failed status query gets the general text, as
  // its mode is unknown.
  if (!error && (mode & runnable) == perms::none)
    return "The file is not marked as a program that may be run. Choose the browser program "
           "itself with File > Select Browser, or make this file executable.";
  return "The file could not be run as a program. Check that it is a program for this system and "
         "that you may run it, or choose another with File > Select Browser.";
}

// What the button says when no browser is configured.
constexpr const char* kNoBrowserText =
    "No browser has been configured.\r\nSee \"File->Browser\" menu.";

}  // namespace

std::string IndexAddressOf(const std::string& page_dir_text, const std::string& index_name_text,
                           platform::PathStyle style, const platform::PathContext& context) {
  const std::string index = output::IndexPathOf(
      platform::GetFullPath(page_dir_text, style, context), index_name_text, style);
  // A POSIX full path brings its own leading "/" as the third slash.
  std::string address = style == platform::PathStyle::kPosix ? "file://" : "file:///";
  for (const char c : index) {
    const auto byte = static_cast<unsigned char>(c);
    if (platform::IsAsciiLetterOrDigit(c) || std::strchr("-._~/\\:", c) != nullptr) {
      address += c;
    } else {
      address += '%';
      platform::AppendHexDigits(byte, &address);
    }
  }
  return address;
}

void OpenIndexInBrowser(const BrowserLaunchFields& fields, platform::PathStyle style,
                        const platform::PathContext& context, platform::ProgramStarter& starter,
                        platform::Dialogs& dialogs) {
  const auto show = [&](const std::string& text) {
    dialogs.ShowMessage(text, platform::kProgramTitle, platform::MessageButtons::kOk,
                        platform::MessageIcon::kExclamation);
  };
  const std::string address =
      IndexAddressOf(fields.page_dir_text, fields.index_name_text, style, context);
  if (fields.browser_path.empty()) {
    const platform::MessageAnswer answer =
        dialogs.ShowMessage(std::string(kNoBrowserText) +
                                "\r\n\r\nOpen the index with the desktop's default "
                                "browser?",
                            platform::kProgramTitle, platform::MessageButtons::kYesNo,
                            platform::MessageIcon::kQuestion);
    std::string error_text;
    if (answer == platform::MessageAnswer::kYes && !starter.OpenWithDesktop(address, &error_text))
      show("The desktop's default browser could not be started: " + error_text);
    return;
  }
  if (!IsProgramFile(fields.browser_path)) {
    show("Could not find browser: " + platform::Quoted(fields.browser_path));
    return;
  }
  std::string error_text;
  if (!starter.Start(fields.browser_path, {address}, &error_text))
    show(error_text + "\r\n" + StartFailureReason(fields.browser_path));
}

void OpenIndexFromWindow(MainWindow& window, platform::ProgramStarter& starter,
                         platform::Dialogs& dialogs) {
  const BrowserLaunchFields fields{window.browser_path(), window.FieldText("PageDirBox"),
                                   window.FieldText("FetchedHtmText")};
  OpenIndexInBrowser(fields, platform::NativePathStyle(), platform::CurrentPathContext(), starter,
                     dialogs);
}

void ConnectBrowserButton(MainWindow& window, platform::ProgramStarter& starter,
                          platform::Dialogs& dialogs) {
  QObject::connect(&window, &MainWindow::BrowserRequested, &window, [&window, &starter, &dialogs] {
    OpenIndexFromWindow(window, starter, dialogs);
  });
}

}  // namespace vok::window
