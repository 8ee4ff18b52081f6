#include "output/line_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/file_size_limit.h"
#include "support/recording_log.h"
#include "support/temp_dir.h"

namespace vok::output {
namespace {

using testing::FileExists;
using testing::FileSizeLimit;
using testing::ReadFile;
using testing::RecordingLog;
using testing::TempDir;
using testing::WriteFile;

TEST(AppendLine, CreatesTheFileWithTheLine) {
  TempDir dir;
  RecordingLog log;
  AppendLine(dir.File("fetched.htm"), "<BR><BR>", log);
  EXPECT_EQ(ReadFile(dir.File("fetched.htm")), "<BR><BR>\r\n");
  EXPECT_TRUE(log.lines().empty());
}

TEST(AppendLine, ExtendsAnExistingFileInOrderByteForByte) {
  TempDir dir;
  RecordingLog log;
  const std::string file = dir.File("badlinks.htm");
  WriteFile(file, "old\r\n");
  // The length is given, and the bytes include some that are not valid UTF-8; they must arrive
  // unchanged.
  const std::string eight_bit("\x80\xe9\xff \t\"", 6);
  AppendLine(file, "first", log);
  // An empty line still writes its CR LF.
  AppendLine(file, "", log);
  AppendLine(file, eight_bit, log);
  EXPECT_EQ(ReadFile(file), "old\r\nfirst\r\n\r\n" + eight_bit + "\r\n");
  EXPECT_TRUE(log.lines().empty());
}

TEST(AppendLine, MissingDirectoryLogsAndCreatesNothing) {
  TempDir dir;
  RecordingLog log;
  const std::string file = dir.File("missing/fetched.htm");
  AppendLine(file, "Skipped: http://a.example/<br>", log);
  EXPECT_EQ(log.lines(), std::vector<std::string>{
                             "Cannot append \"Skipped: http://a.example/<br>\" to " + file});
  EXPECT_FALSE(FileExists(file));
  EXPECT_FALSE(FileExists(dir.File("missing")));
}

TEST(LineFile, EachLineIsInTheFileWhenAppendReturnsAndOthersMayAppendBetween) {
  TempDir dir;
  RecordingLog log;
  const std::string file = dir.File("fetched.htm");
  WriteFile(file, "header\r\n");
  LineFile index(file);
  index.Append("first", log);
  EXPECT_EQ(ReadFile(file), "header\r\nfirst\r\n");
  // Another writer (the run's end block, a second window) appends after it,
  // and the held file goes on at the new end.
  AppendLine(file, "between", log);
  index.Append("second", log);
  EXPECT_EQ(ReadFile(file), "header\r\nfirst\r\nbetween\r\nsecond\r\n");
  // Close is not final: the next Append opens the file again and goes on at its end.
  index.Close();
  index.Append("after a close", log);
  EXPECT_EQ(ReadFile(file), "header\r\nfirst\r\nbetween\r\nsecond\r\nafter a close\r\n");
  EXPECT_TRUE(log.lines().empty());
}

TEST(LineFile, AFileThatCannotBeOpenedIsLoggedPerLineAndTriedAgain) {
  TempDir dir;
  RecordingLog log;
  const std::string file = dir.File("later/fetched.htm");
  LineFile index(file);
  index.Append("lost", log);
  // One log line in all, so constructing the LineFile without its directory logged nothing.
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Cannot append \"lost\" to " + file});
  ASSERT_TRUE(std::filesystem::create_directory(dir.File("later")));
  index.Append("kept", log);
  // The lost line is not kept for later; the file starts with the next one.
  EXPECT_EQ(ReadFile(file), "kept\r\n");
  EXPECT_EQ(log.lines().size(), 1u);
}

// A full disk: a line the disk cannot take whole is absent, never torn,
// whether the file is opened for it or held open for the run, and the log
// says so with the reason: for a held file once, however many lines fail.
TEST(AppendLine, ALineThatDoesNotFitIsLeftOutWholeAndLogged) {
  TempDir dir;
  RecordingLog log;
  const std::string bad_links = dir.File("badlinks.htm"), index = dir.File("fetched.htm");
  WriteFile(bad_links, "header\r\n");
  WriteFile(index, "header\r\n");
  LineFile held(index);
  const std::string too_large = std::strerror(EFBIG);
  {
    const FileSizeLimit full(20);
    AppendLine(bad_links, "Query failed: http://a.test/<br>", log);
    EXPECT_FALSE(held.Append("<A HREF=\"prefix0.htm\">http://a.test/</A><BR>", log));
    EXPECT_FALSE(held.Append("<A HREF=\"prefix1.htm\">http://b.test/</A><BR>", log));
    AppendLine(bad_links, "Skipped", log);
    EXPECT_TRUE(held.Append("short", log));
    EXPECT_FALSE(held.Append("<A HREF=\"prefix2.htm\">http://c.test/</A><BR>", log));
  }
  EXPECT_EQ(ReadFile(bad_links), "header\r\nSkipped\r\n");
  EXPECT_EQ(ReadFile(index), "header\r\nshort\r\n");
  EXPECT_TRUE(held.Append("<BR><BR>", log));
  EXPECT_EQ(ReadFile(index), "header\r\nshort\r\n<BR><BR>\r\n");
  EXPECT_EQ(
      log.lines(),
      (std::vector<std::string>{
          "Cannot append \"Query failed: http://a.test/<br>\" to " + bad_links + ": " + too_large,
          "Cannot append \"<A HREF=\"prefix0.htm\">http://a.test/</A><BR>\" to " + index + ": " +
              too_large + " (further lines that fail are not reported)"}));
}

// Both ways of appending must log the line and leave the link's target untouched.
TEST(AppendLine, ALinkUnderTheNameIsNotFollowed) {
  TempDir dir;
  RecordingLog log;
  WriteFile(dir.File("elsewhere"), "kept");
  std::filesystem::create_symlink(dir.File("elsewhere"), dir.File("badlinks.htm"));
  AppendLine(dir.File("badlinks.htm"), "Skipped", log);
  LineFile index(dir.File("badlinks.htm"));
  index.Append("entry", log);
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"Cannot append \"Skipped\" to " + dir.File("badlinks.htm"),
                                      "Cannot append \"entry\" to " + dir.File("badlinks.htm")}));
  EXPECT_EQ(ReadFile(dir.File("elsewhere")), "kept");
}

}  // namespace
}  // namespace vok::output
