#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace vok::platform {
namespace {

using testing::FileExists;
using testing::FileSizeLimit;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
using Mode = OutputFile::Mode;

// A page waiting under a temporary name takes its own name only where
// nothing stands: whatever another program made there stays.
TEST(RenameToFreeName, MovesToAFreeNameAndNeverReplacesATakenOne) {
  TempDir dir;
  const std::string from = dir.path() + "/page.part", to = dir.path() + "/prefix0.htm",
                    taken = dir.path() + "/prefix1.htm";
  WriteFile(from, "page");
  EXPECT_EQ(RenameToFreeName(from, to), 0);
  EXPECT_FALSE(FileExists(from));
  EXPECT_EQ(ReadFile(to), "page");
  WriteFile(from, "again");
  WriteFile(taken, "someone else's");
  EXPECT_EQ(RenameToFreeName(from, taken), EEXIST);
  EXPECT_EQ(ReadFile(taken), "someone else's");
  EXPECT_EQ(ReadFile(from), "again");
  // A dangling link takes its name too.
  std::filesystem::create_symlink(dir.path() + "/nowhere", dir.path() + "/prefix2.htm");
  EXPECT_EQ(RenameToFreeName(from, dir.path() + "/prefix2.htm"), EEXIST);
  EXPECT_EQ(RenameToFreeName(dir.path() + "/missing", dir.path() + "/prefix3.htm"), ENOENT);
}

TEST(OutputFile, CreateNewThenAppendAndBothPartsGoInOrder) {
  TempDir dir;
  const std::string path = dir.File("page.htm");
  OutputFile file;
  ASSERT_EQ(file.Open(path, Mode::kCreateNew), 0);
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
  EXPECT_EQ(file.Open(dir.File("missing/page.htm"), Mode::kCreateNew), ENOENT);
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(file.Write("x"), EBADF);
  EXPECT_EQ(file.Close(), 0);
  ASSERT_EQ(file.Open(dir.File("page.htm"), Mode::kCreateNew), 0);
  const FileSizeLimit limit(0);
  EXPECT_EQ(file.Write("line", "\r\n"), EFBIG);
  EXPECT_EQ(FileErrorText(EFBIG), std::strerror(EFBIG));
}

// What stands under a name decides whether a run may write there: only a
// plain file, or (for a page) nothing at all. Nothing is followed, and the
// target of a link is never touched.
TEST(OutputFile, OpensOnlyPlainFilesAndNeverFollowsALink) {
  TempDir dir;
  WriteFile(dir.File("file"), "kept");
  WriteFile(dir.File("target"), "kept");
  std::filesystem::create_symlink(dir.File("target"), dir.File("link"));
  std::filesystem::create_symlink(dir.File("nowhere"), dir.File("dangling"));
  std::filesystem::create_directory(dir.File("directory"));
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    int create_new;
    int append;
  };
  const Case cases[] = {
      {"file", EEXIST, 0},
      {"link", EEXIST, kNotARegularFile},
      {"dangling", EEXIST, kNotARegularFile},
      {"directory", EEXIST, EISDIR},
      // Refused at once, without waiting for a reader.
      {"fifo", EEXIST, kNotARegularFile},
  };
  for (const Case& c : cases) {
    OutputFile file;
    EXPECT_EQ(file.Open(dir.File(c.name), Mode::kCreateNew), c.create_new) << c.name;
    EXPECT_EQ(file.Open(dir.File(c.name), Mode::kAppend), c.append) << c.name;
    EXPECT_EQ(file.is_open(), c.append == 0) << c.name;
  }
  EXPECT_EQ(ReadFile(dir.File("target")), "kept");
  EXPECT_FALSE(FileExists(dir.File("nowhere")));
  EXPECT_EQ(FileErrorText(kNotARegularFile), "Not a regular file");
}

TEST(OutputFile, ANameHoldingANulIsRefused) {
  TempDir dir;
  const std::string cut = dir.File("page");
  OutputFile file;
  EXPECT_EQ(file.Open(cut + std::string("\0.htm", 5), Mode::kCreateNew), EINVAL);
  EXPECT_EQ(file.Open(cut + std::string("\0.htm", 5), Mode::kAppend), EINVAL);
  EXPECT_FALSE(FileExists(cut));
}

// A full disk or a file size limit: the system takes part of a write and
// refuses the rest. An appended line is then absent; a page keeps its part
// until the writer cuts it back itself.
TEST(OutputFile, AnAppendThatDoesNotFitLeavesNothingOfItself) {
  TempDir dir;
  const std::string index = dir.File("fetched.htm"), page = dir.File("page.htm");
  WriteFile(index, "0123456789\r\n");
  OutputFile appended, created;
  ASSERT_EQ(appended.Open(index, Mode::kAppend), 0);
  ASSERT_EQ(created.Open(page, Mode::kCreateNew), 0);
  ASSERT_EQ(created.Write("0123456789\r\n"), 0);
  {
    const FileSizeLimit limit(20);
    std::size_t written = 99;
    EXPECT_EQ(appended.Write("Query failed: http://a.test/", "\r\n", &written), EFBIG);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(appended.Write("abcdefgh", "\r\n"), EFBIG);
    EXPECT_EQ(ReadFile(index), "0123456789\r\n");
    // Small enough still goes in whole.
    EXPECT_EQ(appended.Write("abcdef", "\r\n"), 0);

    EXPECT_EQ(created.Write("0123456789", "\r\n", &written), EFBIG);
    EXPECT_EQ(written, 8u);
    EXPECT_EQ(ReadFile(page), "0123456789\r\n01234567");
    EXPECT_EQ(created.CutBack(3), 0);
  }
  EXPECT_EQ(ReadFile(index), "0123456789\r\nabcdef\r\n");
  EXPECT_EQ(ReadFile(page), "0123456789\r\n01234");
  // The next write goes on where the cut left the file.
  EXPECT_EQ(created.Write("|"), 0);
  EXPECT_EQ(ReadFile(page), "0123456789\r\n01234|");
}

TEST(PathExists, AnythingUnderTheNameCountsADanglingLinkToo) {
  TempDir dir;
  WriteFile(dir.File("file"), "");
  std::filesystem::create_directory(dir.File("directory"));
  std::filesystem::create_symlink(dir.File("nowhere"), dir.File("dangling"));
  EXPECT_TRUE(PathExists(dir.File("file")));
  EXPECT_TRUE(PathExists(dir.File("directory")));
  EXPECT_TRUE(PathExists(dir.File("dangling")));
  EXPECT_FALSE(PathExists(dir.File("missing")));
  // A name cut short by a NUL cannot be tested: it would test "file".
  EXPECT_FALSE(PathExists(dir.File("file") + std::string("\0x", 2)));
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
