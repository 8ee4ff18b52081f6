#include "window/browser_button.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/recording_dde_client.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_program_starter.h"
#include "support/temp_dir.h"

namespace vok::window {
namespace {

using platform::PathContext;
using platform::PathStyle;

class BrowserLaunchTest : public ::testing::Test {
 protected:
  // A program file at dir/name, so the existence test finds it.
  std::string Program(const std::string& name) {
    const std::string path = dir_.File(name);
    // The name may hold folders, as in "netscape/netscape", and opening a file for writing does
    // not create them.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testing::WriteFile(path, "program");
    return path;
  }

  // The fields are passed anew at each click, but the recorders belong to the fixture, so their
  // records add up over the clicks of one test.
  void Click(const std::string& browser_path, const std::string& page_dir = "/srv/out",
             const std::string& index_name = "fetched.htm") {
    OpenIndexInBrowser({browser_path, page_dir, index_name}, PathStyle::kPosix, context_, starter_,
                       dde_, dialogs_);
  }

  // The one message box shown, which must carry the program's title, OK and
  // the exclamation icon.
  std::string OnlyMessage() {
    EXPECT_EQ(dialogs_.message_calls().size(), 1u);
    // A failed EXPECT does not leave the function, so this keeps the index below off an empty
    // list.
    if (dialogs_.message_calls().empty()) return {};
    const auto& call = dialogs_.message_calls()[0];
    EXPECT_EQ(call.title, "Vok");
    EXPECT_EQ(call.buttons, platform::MessageButtons::kOk);
    EXPECT_EQ(call.icon, platform::MessageIcon::kExclamation);
    return call.text;
  }

  testing::TempDir dir_;
  const PathContext context_{"/home/ann/work", "/home/ann"};
  testing::ScriptedProgramStarter starter_;
  testing::RecordingDdeClient dde_;
  testing::ScriptedDialogs dialogs_;
};

TEST_F(BrowserLaunchTest, NoBrowserConfigured) {
  Click("");
  EXPECT_EQ(OnlyMessage(), "No browser has been configured.\r\nSee \"File->Browser\" menu.");
  EXPECT_TRUE(starter_.started().empty());
  EXPECT_TRUE(dde_.calls().empty());
}

TEST_F(BrowserLaunchTest, MissingProgram) {
  // Only the path is built here; no file is made, so the launch must stop before the starter.
  const std::string path = dir_.File("netscape/netscape");
  Click(path);
  EXPECT_EQ(OnlyMessage(), "Could not find browser: \"" + path + "\"");
  EXPECT_TRUE(starter_.started().empty());
  EXPECT_TRUE(dde_.calls().empty());
}

TEST_F(BrowserLaunchTest, DirectoryIsNoProgram) {
  // Made only so that its parent folder exists; the click then names that folder instead of the
  // file.
  Program("netscape/netscape");
  Click(dir_.File("netscape"));
  EXPECT_EQ(OnlyMessage(), "Could not find browser: \"" + dir_.File("netscape") + "\"");
  EXPECT_TRUE(starter_.started().empty());
}

TEST_F(BrowserLaunchTest, ProgramThatCannotBeStartedShowsThePlatformTextAndWhy) {
  const std::string path = Program("netscape/netscape");
  // The starter now fails whatever the file's mode is; the permission bits only decide which
  // advice follows the error text.
  starter_.FailWith("execv: Permission denied");
  // Not marked as a program.
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  Click(path);
  EXPECT_EQ(OnlyMessage(),
            "execv: Permission denied\r\nThe file is not marked as a program that may be run. "
            "Choose the browser program itself with File > Select Browser, or make this file "
            "executable.");
  // The start is tried even though the file is not marked executable: the advice comes after the
  // failure, not instead of the attempt.
  EXPECT_EQ(starter_.started(), std::vector<std::string>{path});
  // The path contains "netscape", yet a failed start sends no request.
  EXPECT_TRUE(dde_.calls().empty());

  // Marked, and still not one the system runs.
  std::filesystem::permissions(path, std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  Click(path);
  // The first box is still on record, so the second click's message is at index 1. ASSERT stops
  // the test here if it is absent.
  ASSERT_EQ(dialogs_.message_calls().size(), 2u);
  EXPECT_EQ(dialogs_.message_calls()[1].text,
            "execv: Permission denied\r\nThe file could not be run as a program. Check that it "
            "is a program for this system and that you may run it, or choose another with File > "
            "Select Browser.");
}

TEST_F(BrowserLaunchTest, NetscapeInAnyLetterCaseGetsOneRequestForTheIndex) {
  // Upper case in both folder and file name, while the service asked for below is still spelled
  // "Netscape".
  const std::string path = Program("NETSCAPE/NETSCAPE.EXE");
  Click(path, "/srv/out", "found.htm");
  EXPECT_TRUE(dialogs_.message_calls().empty());
  EXPECT_EQ(starter_.started(), std::vector<std::string>{path});
  ASSERT_EQ(dde_.calls().size(), 1u);
  const auto& call = dde_.calls()[0];
  EXPECT_EQ(call.service, "Netscape");
  EXPECT_EQ(call.topic, "WWW_OpenURL");
  // The item is the index address, then an empty field, 0xFFFFFFFF and 0, separated by commas.
  EXPECT_EQ(call.item, "file:///srv/out/found.htm,,0xFFFFFFFF,0");
  EXPECT_EQ(call.server_program, path);
}

TEST_F(BrowserLaunchTest, TheWholePathIsLookedAt) {
  // Another browser in a folder named after the one that is asked.
  const std::string other_in_folder = Program("Netscape Apps/firefox");
  Click(other_in_folder);
  // The file is called firefox; the folder name alone brings the request.
  EXPECT_EQ(dde_.calls().size(), 1u);
  // A browser whose names do not contain it is only started.
  const std::string other = Program("bin/navigator");
  Click(other);
  // Still 1, so the second click added no request. As the whole path counts, this also needs a
  // temporary folder whose own path does not contain the word.
  EXPECT_EQ(dde_.calls().size(), 1u);
  EXPECT_EQ(starter_.started(), (std::vector<std::string>{other_in_folder, other}));
  EXPECT_TRUE(dialogs_.message_calls().empty());
}

TEST_F(BrowserLaunchTest, EveryClickStartsTheProgramAgainAndReadsTheFieldsAnew) {
  const std::string path = Program("netscape");
  // The empty index name must fall back to fetched.htm.
  Click(path, "/srv/a", "");
  Click(path, "/srv/b/", "b.htm");
  EXPECT_EQ(starter_.started().size(), 2u);
  ASSERT_EQ(dde_.calls().size(), 2u);
  EXPECT_EQ(dde_.calls()[0].item, "file:///srv/a/fetched.htm,,0xFFFFFFFF,0");
  // The slash that ends the folder is kept and another one added, hence "//" before the name.
  EXPECT_EQ(dde_.calls()[1].item, "file:///srv/b//b.htm,,0xFFFFFFFF,0");
}

TEST(IndexAddressOf, PosixAndWindowsForms) {
  struct Case {
    PathStyle style;
    std::string page_dir;
    std::string index_name;
    std::string address;
  };
  const PathContext posix{"/home/ann/work", "/home/ann"};
  const PathContext windows{"d:\\work", ""};
  // A relative or empty folder is taken from the working directory, so "out" becomes
  // /home/ann/work/out, and "~" stands for the home folder. Blanks and "%" are not escaped,
  // Windows backslashes stay as they are, and a separator is added even after a folder that
  // already ends in one.
  const Case cases[] = {
      {PathStyle::kPosix, "/srv/out", "fetched.htm", "file:///srv/out/fetched.htm"},
      {PathStyle::kPosix, "/srv/out", "", "file:///srv/out/fetched.htm"},
      {PathStyle::kPosix, "/srv/out/", "x.htm", "file:///srv/out//x.htm"},
      {PathStyle::kPosix, "out", "x.htm", "file:///home/ann/work/out/x.htm"},
      {PathStyle::kPosix, "", "", "file:///home/ann/work/fetched.htm"},
      {PathStyle::kPosix, "~/vokout", "a b%.htm", "file:///home/ann/vokout/a b%.htm"},
      {PathStyle::kWindows, "c:\\vokout", "", "file:///c:\\vokout\\fetched.htm"},
      {PathStyle::kWindows, "c:\\vokout\\", "f.htm", "file:///c:\\vokout\\\\f.htm"},
      {PathStyle::kWindows, "out", "", "file:///d:\\work\\out\\fetched.htm"},
  };
  for (const auto& c : cases) {
    // The context must match the style, since relative folders are completed from its working
    // directory.
    const PathContext& context = c.style == PathStyle::kPosix ? posix : windows;
    // The folder and index name are printed on failure, to tell which row of the table it was.
    EXPECT_EQ(IndexAddressOf(c.page_dir, c.index_name, c.style, context), c.address)
        << '"' << c.page_dir << "\" \"" << c.index_name << '"';
  }
}

}  // namespace
}  // namespace vok::window
