#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>
#include <filesystem>
#include <string>

#include "platform/qt/posix_dde_client.h"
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
    EXPECT_TRUE(LoopbackServer::WaitUntil([&] { return FileExists(record_); }, 20000));
    return ReadFile(record_);
  }

  testing::TempDir dir_;
  const std::string record_ = dir_.File("args.txt");
};

TEST_F(ProgramStartTest, StartsTheProgramWithoutArguments) {
  QtProgramStarter starter;
  std::string error_text = "untouched";
  ASSERT_TRUE(starter.Start(VOK_ARG_RECORDER, &error_text));
  EXPECT_EQ(error_text, "untouched");
  EXPECT_EQ(Recorded(), "0\n");
}

TEST_F(ProgramStartTest, FailureGivesThePlatformText) {
  testing::WriteFile(dir_.File("not a program"), "text");
  std::filesystem::permissions(dir_.File("not a program"), std::filesystem::perms::owner_read);
  for (const std::string& path : {dir_.File("missing"), dir_.File("not a program")}) {
    QtProgramStarter starter;
    std::string error_text;
    EXPECT_FALSE(starter.Start(path, &error_text)) << path;
    EXPECT_FALSE(error_text.empty()) << path;
  }
}

TEST_F(ProgramStartTest, OpenUrlRequestStartsTheServerProgramWithTheAddress) {
  PosixDdeClient dde;
  dde.Request("Netscape", "WWW_OpenURL", "file:///srv/a,b c/fetched.htm,,0xFFFFFFFF,0",
              VOK_ARG_RECORDER);
  EXPECT_EQ(Recorded(), "1\nfile:///srv/a,b c/fetched.htm\n");
}

TEST_F(ProgramStartTest, OtherTopicsAndFailedRequestsStartNothing) {
  // Another topic, no server program, a server program that is not there:
  // each returns having started nothing. A recorder started by mistake
  // would write the file its request names.
  const std::string ignored = dir_.File("ignored.txt");
  qputenv("VOK_ARG_RECORD", QByteArray::fromStdString(ignored));
  PosixDdeClient dde;
  dde.Request("Netscape", "WWW_Activate", "file:///other,,0xFFFFFFFF,0", VOK_ARG_RECORDER);
  dde.Request("Netscape", "WWW_OpenURL", "file:///none,,0xFFFFFFFF,0", "");
  dde.Request("Netscape", "WWW_OpenURL", "file:///missing,,0xFFFFFFFF,0", dir_.File("missing"));
  // The client still works after the failure; by the time the program of
  // this request has run, one started earlier would have too.
  qputenv("VOK_ARG_RECORD", QByteArray::fromStdString(record_));
  dde.Request("Netscape", "WWW_OpenURL", "file:///after,,0xFFFFFFFF,0", VOK_ARG_RECORDER);
  EXPECT_EQ(Recorded(), "1\nfile:///after\n");
  EXPECT_FALSE(FileExists(ignored));
}

TEST(AddressOfOpenUrlItem, DropsTheLastThreeFields) {
  const std::pair<std::string, std::string> cases[] = {
      {"file:///srv/out/fetched.htm,,0xFFFFFFFF,0", "file:///srv/out/fetched.htm"},
      {"file:///a,b/x.htm,,0xFFFFFFFF,0", "file:///a,b/x.htm"},
      {",,0xFFFFFFFF,0", ""},
      {"file:///plain", "file:///plain"},
      {"a,b", "a,b"},
  };
  for (const auto& [item, address] : cases) EXPECT_EQ(AddressOfOpenUrlItem(item), address) << item;
}

}  // namespace
}  // namespace vok::platform
