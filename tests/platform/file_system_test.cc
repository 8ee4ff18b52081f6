#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace vok::platform {
namespace {

using testing::FileExists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
using Mode = OutputFile::Mode;

TEST(OutputFile, CreateEmptiesAppendExtendsAndBothPartsGoInOrder) {
  TempDir dir;
  const std::string path = dir.File("page.htm");
  WriteFile(path, "an old and longer content");
  OutputFile file;
  ASSERT_EQ(file.Open(path, Mode::kCreate), 0);
  EXPECT_EQ(ReadFile(path), "");
  EXPECT_EQ(file.Write("body", "\r\n"), 0);
  EXPECT_EQ(file.Write(std::string("\0\xff", 2)), 0);
  // On disk as soon as it is written, before any close.
  EXPECT_EQ(ReadFile(path), std::string("body\r\n\0\xff", 8));
  EXPECT_EQ(file.Close(), 0);

  ASSERT_EQ(file.Open(path, Mode::kAppend), 0);
  EXPECT_EQ(file.Write("", "tail"), 0);
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(ReadFile(path), std::string("body\r\n\0\xfftail", 12));
}

TEST(OutputFile, ReportsTheSystemsErrorNumbers) {
  TempDir dir;
  OutputFile file;
  EXPECT_EQ(file.Open(dir.File("missing/page.htm"), Mode::kCreate), ENOENT);
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(file.Write("x"), EBADF);
  EXPECT_EQ(file.Close(), 0);
  if (FileExists("/dev/full")) {
    ASSERT_EQ(file.Open("/dev/full", Mode::kCreate), 0);
    EXPECT_EQ(file.Write("line", "\r\n"), ENOSPC);
  }
}

TEST(PathExists, AnythingUnderTheNameCountsButADanglingLinkDoesNot) {
  TempDir dir;
  WriteFile(dir.File("file"), "");
  std::filesystem::create_directory(dir.File("directory"));
  std::filesystem::create_symlink(dir.File("nowhere"), dir.File("dangling"));
  EXPECT_TRUE(PathExists(dir.File("file")));
  EXPECT_TRUE(PathExists(dir.File("directory")));
  EXPECT_FALSE(PathExists(dir.File("missing")));
  EXPECT_FALSE(PathExists(dir.File("dangling")));
}

TEST(AppendToFile, CreatesThenAppendsAndFailsOnlyWhenItCannotOpen) {
  TempDir dir;
  const std::string path = dir.File("badlinks.htm");
  EXPECT_TRUE(AppendToFile(path, "one\r\n"));
  EXPECT_TRUE(AppendToFile(path, "two\r\n"));
  EXPECT_EQ(ReadFile(path), "one\r\ntwo\r\n");
  EXPECT_FALSE(AppendToFile(dir.File("missing/badlinks.htm"), "three\r\n"));
}

}  // namespace
}  // namespace vok::platform
