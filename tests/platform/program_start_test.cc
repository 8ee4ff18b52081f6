/*
 * Starts real programs through QtProgramStarter and checks what reaches them. The program started
 * is a recorder that writes the number of its arguments and then each one on its own line into a
 * file; the tests wait for that file and compare it. The fixture names the file in an environment
 * variable, which must be set before the start because a child takes its environment at that
 * moment.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>
#include <filesystem>
#include <string>

#include "platform/qt/qt_program_starter.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

namespace vok::platform {
namespace {

using testing::FileExists;
using testing::LoopbackServer;
using testing::ReadFile;

// The recorder writes its arguments into record_; it inherits the variable
// that names the file from this process.
class ProgramStartTest : public ::testing::Test {
 protected:
  void SetUp() override { qputenv("VOK_ARG_RECORD", QByteArray::fromStdString(record_)); }
  void TearDown() override { qunsetenv("VOK_ARG_RECORD"); }

  // What the recorder wrote, once it has run.
  std::string Recorded() {
    // The file is waited for because Start can return before the recorder has written it.
    EXPECT_TRUE(LoopbackServer::WaitUntil([&] { return FileExists(record_); }, 20000));
    return ReadFile(record_);
  }

  testing::TempDir dir_;
  // Built from dir_, so it has to be declared after it.
  const std::string record_ = dir_.File("args.txt");
};

TEST_F(ProgramStartTest, StartsTheProgramWithItsArgumentsEachWhole) {
  QtProgramStarter starter;
  std::string error_text = "untouched";
  ASSERT_TRUE(starter.Start(VOK_ARG_RECORDER, {}, &error_text));
  EXPECT_EQ(error_text, "untouched");
  EXPECT_EQ(Recorded(), "0\n");
  // Without this, Recorded() would find the first run's file and return at once.
  std::filesystem::remove(record_);
  // The comma, the space and the percent sign must arrive untouched in one argument, as the count
  // of 1 shows.
  ASSERT_TRUE(starter.Start(VOK_ARG_RECORDER, {"file:///srv/a,b c/x%20y.htm"}, &error_text));
  EXPECT_EQ(Recorded(), "1\nfile:///srv/a,b c/x%20y.htm\n");
}

TEST_F(ProgramStartTest, FailureGivesThePlatformText) {
  testing::WriteFile(dir_.File("not a program"), "text");
  // The file exists but has no execute permission, so it fails for another reason than the missing
  // one.
  std::filesystem::permissions(dir_.File("not a program"), std::filesystem::perms::owner_read);
  for (const std::string& path : {dir_.File("missing"), dir_.File("not a program")}) {
    QtProgramStarter starter;
    std::string error_text;
    EXPECT_FALSE(starter.Start(path, {"file:///x"}, &error_text)) << path;
    EXPECT_FALSE(error_text.empty()) << path;
  }
}

TEST_F(ProgramStartTest, TheDesktopsOpenerIsTheXdgOpenOnThePath) {
  // A recorder named xdg-open stands first on the PATH.
  const std::string bin = dir_.File("bin");
  std::filesystem::create_directories(bin);
  std::filesystem::create_symlink(VOK_ARG_RECORDER, bin + "/xdg-open");
  const QByteArray path = qgetenv("PATH");
  // The old PATH stays behind the new folder, so other programs are still found.
  qputenv("PATH", QByteArray::fromStdString(bin) + ":" + path);
  QtProgramStarter starter;
  std::string error_text;
  EXPECT_TRUE(starter.OpenWithDesktop("file:///srv/a%20b/fetched.htm", &error_text));
  EXPECT_EQ(Recorded(), "1\nfile:///srv/a%20b/fetched.htm\n");

  // Nowhere on the PATH: said so.
  qputenv("PATH", QByteArray::fromStdString(dir_.File("empty")));
  EXPECT_FALSE(starter.OpenWithDesktop("file:///x", &error_text));
  EXPECT_EQ(error_text, "xdg-open was not found on the PATH");
  // The variable belongs to the whole process, so later tests would inherit the changed one.
  qputenv("PATH", path);
}

}  // namespace
}  // namespace vok::platform
