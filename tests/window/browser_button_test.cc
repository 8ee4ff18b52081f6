/*
 * Tests what a click on the browser button starts, opens or says, and how the index's file address
 * is built. The fixture hands OpenIndexInBrowser a scripted starter and scripted dialogs, so no
 * browser runs and the tests read what those two recorded. Both keep their records over all the
 * clicks of one test, so counts and positions in message_calls() run from the start of that test.
 */
#include "window/browser_button.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/scoped_turkish_ctype.h"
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
    // The name may hold folders, as "bin/navigator" does, and they must be there before the file
    // is written.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testing::WriteFile(path, "program");
    return path;
  }

  void Click(const std::string& browser_path, const std::string& page_dir = "/srv/out",
             const std::string& index_name = "fetched.htm") {
    // The page folder and index name only go into the address; the fixture makes neither on disk.
    OpenIndexInBrowser({browser_path, page_dir, index_name}, PathStyle::kPosix, context_, starter_,
                       dialogs_);
  }

  using Started = testing::ScriptedProgramStarter::Started;

  // The one message box shown, which must carry the program's title, OK and
  // the exclamation icon.
  std::string OnlyMessage() {
    EXPECT_EQ(dialogs_.message_calls().size(), 1u);
    // EXPECT_EQ does not end the test, so this return keeps the access to element 0 in range.
    if (dialogs_.message_calls().empty()) return {};
    const auto& call = dialogs_.message_calls()[0];
    EXPECT_EQ(call.title, "Vok");
    EXPECT_EQ(call.buttons, platform::MessageButtons::kOk);
    EXPECT_EQ(call.icon, platform::MessageIcon::kExclamation);
    return call.text;
  }

  testing::TempDir dir_;
  // The first path is the base for relative folders, the second what "~" stands for, as the
  // IndexAddressOf cases show.
  const PathContext context_{"/home/ann/work", "/home/ann"};
  testing::ScriptedProgramStarter starter_;
  testing::ScriptedDialogs dialogs_;
};

TEST_F(BrowserLaunchTest, NoBrowserConfiguredOffersTheDesktopsDefault) {
  // No comes first and Yes second, so two questions but just one opened address are expected
  // below.
  for (const auto answer : {platform::MessageAnswer::kNo, platform::MessageAnswer::kYes}) {
    dialogs_.QueueAnswer(answer);
    // The empty index name falls back to fetched.htm, and the folder's space and "#" come out as
    // %20 and %23.
    Click("", "/srv/my dir#1", "");
  }
  ASSERT_EQ(dialogs_.message_calls().size(), 2u);
  for (const auto& call : dialogs_.message_calls()) {
    EXPECT_EQ(call.text,
              "No browser has been configured.\r\nSee \"File->Browser\" menu.\r\n\r\nOpen the "
              "index with the desktop's default browser?");
    EXPECT_EQ(call.title, "Vok");
    EXPECT_EQ(call.buttons, platform::MessageButtons::kYesNo);
    EXPECT_EQ(call.icon, platform::MessageIcon::kQuestion);
  }
  // No: nothing; Yes: the desktop opens the index.
  EXPECT_EQ(starter_.opened_with_desktop(),
            std::vector<std::string>{"file:///srv/my%20dir%231/fetched.htm"});
  EXPECT_TRUE(starter_.started().empty());

  // The desktop's opener cannot be started: said so.
  starter_.FailWith("xdg-open was not found on the PATH");
  dialogs_.QueueAnswer(platform::MessageAnswer::kYes);
  Click("");
  // Two questions from the loop, then the third question and the failure message, which is
  // therefore at position 3.
  ASSERT_EQ(dialogs_.message_calls().size(), 4u);
  EXPECT_EQ(dialogs_.message_calls()[3].text,
            "The desktop's default browser could not be started: xdg-open was not found on the "
            "PATH");
}

TEST_F(BrowserLaunchTest, MissingProgram) {
  // Only the name is built; nothing is written there, so the existence test must fail.
  const std::string path = dir_.File("netscape/netscape");
  Click(path);
  EXPECT_EQ(OnlyMessage(), "Could not find browser: \"" + path + "\"");
  EXPECT_TRUE(starter_.started().empty());
}

TEST_F(BrowserLaunchTest, DirectoryIsNoProgram) {
  // Writing the program also makes the folder "netscape", so the path clicked next exists but is
  // not a file.
  Program("netscape/netscape");
  Click(dir_.File("netscape"));
  EXPECT_EQ(OnlyMessage(), "Could not find browser: \"" + dir_.File("netscape") + "\"");
  EXPECT_TRUE(starter_.started().empty());
}

TEST_F(BrowserLaunchTest, ProgramThatCannotBeStartedShowsThePlatformTextAndWhy) {
  const std::string path = Program("netscape/netscape");
  // The failure is scripted and the file itself is never run. Its permissions only decide which
  // explanation follows the error text.
  starter_.FailWith("execv: Permission denied");
  // Not marked as a program.
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  Click(path);
  EXPECT_EQ(OnlyMessage(),
            "execv: Permission denied\r\nThe file is not marked as a program that may be run. "
            "Choose the browser program itself with File > Select Browser, or make this file "
            "executable.");
  // The start is tried even without the execute permission; the file's marking matters only to the
  // message.
  EXPECT_EQ(starter_.started(), (std::vector<Started>{{path, {"file:///srv/out/fetched.htm"}}}));

  // Marked, and still not one the system runs.
  std::filesystem::permissions(path, std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  // The same start error as before, but with the owner's execute bit added the explanation
  // changes. OnlyMessage cannot be used here, since two boxes have been shown by now.
  Click(path);
  ASSERT_EQ(dialogs_.message_calls().size(), 2u);
  EXPECT_EQ(dialogs_.message_calls()[1].text,
            "execv: Permission denied\r\nThe file could not be run as a program. Check that it "
            "is a program for this system and that you may run it, or choose another with File > "
            "Select Browser.");
}

TEST_F(BrowserLaunchTest, EveryBrowserIsStartedWithTheIndexAddressReadFromTheFieldsAnew) {
  const std::string netscape = Program("NETSCAPE/NETSCAPE.EXE");
  const std::string other = Program("bin/navigator");
  // Each click differs from the one before in program, folder or index name, so a value kept from
  // an earlier click would show in the list below.
  Click(netscape, "/srv/out", "found.htm");
  Click(other, "/srv/a", "");
  Click(other, "/srv/b/", "b.htm");
  EXPECT_TRUE(dialogs_.message_calls().empty());
  // The folder and the name are joined with a slash even when the folder ends in one, hence
  // "/srv/b//b.htm".
  EXPECT_EQ(starter_.started(), (std::vector<Started>{
                                    {netscape, {"file:///srv/out/found.htm"}},
                                    {other, {"file:///srv/a/fetched.htm"}},
                                    {other, {"file:///srv/b//b.htm"}},
                                }));
}

TEST(IndexAddressOf, PosixAndWindowsForms) {
  struct Case {
    PathStyle style;
    std::string page_dir;
    std::string index_name;
    std::string address;
  };
  const PathContext posix{"/home/ann/work", "/home/ann"};
  // The home folder can stay empty, as no Windows case uses "~".
  const PathContext windows{"d:\\work", ""};
  // In the Posix form bytes are escaped one by one: the two UTF-8 bytes of an e with acute accent
  // give %C3%A9, and a literal "%" gives %25. The Windows form keeps its backslashes and drive
  // colon and gets three slashes in front.
  const Case cases[] = {
      {PathStyle::kPosix, "/srv/out", "fetched.htm", "file:///srv/out/fetched.htm"},
      {PathStyle::kPosix, "/srv/out", "", "file:///srv/out/fetched.htm"},
      {PathStyle::kPosix, "/srv/out/", "x.htm", "file:///srv/out//x.htm"},
      {PathStyle::kPosix, "out", "x.htm", "file:///home/ann/work/out/x.htm"},
      {PathStyle::kPosix, "", "", "file:///home/ann/work/fetched.htm"},
      {PathStyle::kPosix, "~/vokout", "a b%.htm", "file:///home/ann/vokout/a%20b%25.htm"},
      {PathStyle::kPosix, "/srv/my dir#1", "", "file:///srv/my%20dir%231/fetched.htm"},
      {PathStyle::kPosix, "/srv/q?x=1&y", "", "file:///srv/q%3Fx%3D1%26y/fetched.htm"},
      {PathStyle::kPosix, "/srv/caf\xc3\xa9", "", "file:///srv/caf%C3%A9/fetched.htm"},
      {PathStyle::kWindows, "c:\\vokout", "", "file:///c:\\vokout\\fetched.htm"},
      {PathStyle::kWindows, "c:\\vokout\\", "f.htm", "file:///c:\\vokout\\\\f.htm"},
      {PathStyle::kWindows, "out", "", "file:///d:\\work\\out\\fetched.htm"},
  };
  for (const auto& c : cases) {
    // Relative folders resolve against the context, so it has to match the style: "out" becomes
    // /home/ann/work/out or d:\work\out.
    const PathContext& context = c.style == PathStyle::kPosix ? posix : windows;
    EXPECT_EQ(IndexAddressOf(c.page_dir, c.index_name, c.style, context), c.address)
        << '"' << c.page_dir << "\" \"" << c.index_name << '"';
  }
}

// A byte from 0x80 up is written %XX whatever the user's locale: one in
// which the C library counts it as a letter kept it as it was.
TEST(IndexAddressOf, EscapesEightBitBytesUnderAnEightBitLocale) {
  const testing::ScopedTurkishCType turkish;
  // Without that locale the test would pass or fail for reasons that have nothing to do with it,
  // so it is skipped.
  if (!turkish.active()) GTEST_SKIP() << "localedef could not build tr_TR.ISO-8859-9";
  const PathContext posix{"/home/ann/work", "/home/ann"};
  // 0xE9 is a letter in ISO-8859-9, and a single byte there, so one %E9 is expected where the
  // UTF-8 case above has two escapes.
  EXPECT_EQ(IndexAddressOf("/srv/caf\xe9", "", PathStyle::kPosix, posix),
            "file:///srv/caf%E9/fetched.htm");
}

}  // namespace
}  // namespace vok::window
