/*
 * Drives the browser choice with answers queued in a scripted file dialog, then reads back the
 * stored path and the log. Each answer has to be queued before the call that consumes it. The same
 * function is run under both path styles, because the style decides the dialog's preset and filter
 * and whether a chosen path is lower-cased. The last test goes through the menu item of a whole
 * window instead of calling the function directly.
 */
#include "window/browser_selection.h"

#include <gtest/gtest.h>

#include <QAction>

#include "support/recording_log.h"
#include "support/scripted_dialogs.h"
#include "window_rig.h"

namespace vok::window {
namespace {

TEST(SelectBrowser, StoresAndLogsAChosenPathLowerCasedUnderWindowsPaths) {
  testing::ScriptedDialogs dialogs;
  testing::RecordingLog log;
  std::string path;
  dialogs.QueueFile("C:\\Program Files\\Netscape\\NETSCAPE.EXE");
  SelectBrowser(dialogs, log, &path, platform::PathStyle::kWindows);
  EXPECT_EQ(path, "c:\\program files\\netscape\\netscape.exe");
  EXPECT_EQ(log.lines(), std::vector<std::string>{
                             "Browser set to \"c:\\program files\\netscape\\netscape.exe\""});
  // An assertion that stops the test, since the next lines index the first call.
  ASSERT_EQ(dialogs.file_calls().size(), 1u);
  EXPECT_EQ(dialogs.file_calls()[0].file_name, "*.exe");
  EXPECT_EQ(dialogs.file_calls()[0].filter, "Executable Files (*.exe)");
}

TEST(SelectBrowser, ListsEveryFileAndKeepsTheCaseOfAPosixPath) {
  testing::ScriptedDialogs dialogs;
  testing::RecordingLog log;
  std::string path;
  dialogs.QueueFile("/opt/Browser/Run");
  SelectBrowser(dialogs, log, &path, platform::PathStyle::kPosix);
  EXPECT_EQ(path, "/opt/Browser/Run");
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Browser set to \"/opt/Browser/Run\""});
  // Programs here have no ".exe" to be known by.
  ASSERT_EQ(dialogs.file_calls().size(), 1u);
  EXPECT_EQ(dialogs.file_calls()[0].file_name, "*");
  EXPECT_EQ(dialogs.file_calls()[0].filter, "All Files (*)");

  // Cancelled, the dialog gives its preset back.
  dialogs.QueueFile("*");
  // The path still holds the first choice here, so this call also shows that the preset "*" is
  // never stored over it.
  SelectBrowser(dialogs, log, &path, platform::PathStyle::kPosix);
  EXPECT_EQ(path, "/opt/Browser/Run");
  EXPECT_EQ(log.lines().back(), "Browser not set");
}

TEST(SelectBrowser, ACancelledOrFailedDialogKeepsTheEarlierChoice) {
  // Each of these must count as no choice. "*.exe" is the preset handed back, and "*.EXE" shows
  // that the comparison with it ignores case under Windows paths.
  for (const char* answer : {"*.exe", "*.EXE", ""}) {
    testing::ScriptedDialogs dialogs;
    testing::RecordingLog log;
    std::string path = "c:\\old.exe";
    dialogs.QueueFile(answer);
    SelectBrowser(dialogs, log, &path, platform::PathStyle::kWindows);
    EXPECT_EQ(path, "c:\\old.exe") << answer;
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Browser not set"}) << answer;
  }
}

TEST(SelectBrowser, TheMenuItemSetsTheWindowsBrowserPath) {
  testing::WindowRig rig;
  QAction* item = rig.window->findChild<QAction*>(QStringLiteral("SelectBrowserMenu"));
  // The path is already in lower case, so the expected text does not depend on the path style the
  // window uses.
  rig.dialogs.QueueFile("/usr/bin/browser");
  item->trigger();
  EXPECT_EQ(rig.window->browser_path(), "/usr/bin/browser");
  item->trigger();  // cancelled
  EXPECT_EQ(rig.window->browser_path(), "/usr/bin/browser");
  EXPECT_EQ(rig.LogText(), "Browser set to \"/usr/bin/browser\"\r\nBrowser not set\r\n");
}

}  // namespace
}  // namespace vok::window
