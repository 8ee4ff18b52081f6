/*
 * Runs WriteRunHeader against real files in a temporary directory and compares the resulting bytes
 * and log lines. The function appends a five-line block with the database name, the search term
 * and the time, and returns whether the block went in. Two kinds of failure are told apart: a name
 * that cannot be opened or is not a regular file gives two log lines, while a block that does not
 * fit gives false with an empty log. In both cases what was on disk before is expected to stay as
 * it was.
 */
#include "output/run_header.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

// The bytes expected for the term a+b "c d", the name Alta Vista and the fixed time, so it fits
// just the tests that pass those three values.
const char kBlock[] =
    "####################################<br>\r\n"
    "# Database name was : Alta Vista<br>\r\n"
    "# Search string was : a+b \"c d\"<br>\r\n"
    "# Date/time was     : 01/02/2024 13:04:05<br>\r\n"
    "####################################<br>\r\n";

TEST(WriteRunHeader, WritesTheFiveLines) {
  TempDir dir;
  RecordingLog log;
  EXPECT_TRUE(WriteRunHeader(dir.File("fetched.htm"), "a+b \"c d\"", "Alta Vista",
                             "01/02/2024 13:04:05", log));
  EXPECT_EQ(ReadFile(dir.File("fetched.htm")), kBlock);
  EXPECT_TRUE(log.lines().empty());
}

// The term shows in the browser as typed: markup in it is escaped, as in
// the entry lines; quotes and ampersands stay as they are.
TEST(WriteRunHeader, EscapesMarkupInTheTermAndTheName) {
  TempDir dir;
  RecordingLog log;
  EXPECT_TRUE(WriteRunHeader(dir.File("fetched.htm"), "<b>bold</b> & \"x\"", "<Own>", "now", log));
  EXPECT_EQ(ReadFile(dir.File("fetched.htm")),
            "####################################<br>\r\n"
            "# Database name was : &lt;Own&gt;<br>\r\n"
            "# Search string was : &lt;b&gt;bold&lt;/b&gt; & \"x\"<br>\r\n"
            "# Date/time was     : now<br>\r\n"
            "####################################<br>\r\n");
}

TEST(WriteRunHeader, AppendsToWhatIsThere) {
  TempDir dir;
  RecordingLog log;
  WriteFile(dir.File("fetched.htm"), "earlier run\r\n");
  EXPECT_TRUE(WriteRunHeader(dir.File("fetched.htm"), "a+b \"c d\"", "Alta Vista",
                             "01/02/2024 13:04:05", log));
  // One side must be a std::string, since two character arrays cannot be joined with +.
  EXPECT_EQ(ReadFile(dir.File("fetched.htm")), std::string("earlier run\r\n") + kBlock);
}

TEST(WriteRunHeader, MissingDirectoryLogsTheFileAndTheReason) {
  TempDir dir;
  RecordingLog log;
  const std::string file = dir.File("missing/fetched.htm");
  EXPECT_FALSE(WriteRunHeader(file, "x", "Lycos", "now", log));
  // Stops the test when the count differs, because the next lines index the log.
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0], "Couldn't open file: " + file);
  EXPECT_EQ(log.lines()[1], std::strerror(ENOENT));
  EXPECT_FALSE(FileExists(file));
}

// Only a plain file takes the block: a link is not followed, wherever it
// points, and a pipe is refused at once instead of waiting for a reader.
TEST(WriteRunHeader, ALinkOrAPipeUnderTheNameIsRefused) {
  TempDir dir;
  WriteFile(dir.File("elsewhere"), "kept");
  std::filesystem::create_symlink(dir.File("elsewhere"), dir.File("link.htm"));
  std::filesystem::create_symlink(dir.File("nowhere"), dir.File("dangling.htm"));
  ASSERT_EQ(::mkfifo(dir.File("fifo.htm").c_str(), 0600), 0);
  for (const char* name : {"link.htm", "dangling.htm", "fifo.htm"}) {
    // A fresh log for each name, so the comparison sees the lines of one call.
    RecordingLog log;
    EXPECT_FALSE(WriteRunHeader(dir.File(name), "x", "Lycos", "now", log)) << name;
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Couldn't open file: " + dir.File(name),
                                                     "Not a regular file"}))
        << name;
  }
  EXPECT_EQ(ReadFile(dir.File("elsewhere")), "kept");
  // Opening a dangling link for creation would make its target, so the target must still be
  // absent.
  EXPECT_FALSE(FileExists(dir.File("nowhere")));
}

TEST(WriteRunHeader, ABlockThatDoesNotFitLeavesNothingOfItself) {
  TempDir dir;
  RecordingLog log;
  WriteFile(dir.File("fetched.htm"), "earlier run\r\n");
  // Set after the 13 bytes of the earlier run are written, which leaves 87 of the 100. The three
  // middle lines of the block alone take 122, so the block cannot fit whole.
  const FileSizeLimit limit(100);
  EXPECT_FALSE(WriteRunHeader(dir.File("fetched.htm"), "a+b \"c d\"", "Alta Vista",
                              "01/02/2024 13:04:05", log));
  EXPECT_EQ(ReadFile(dir.File("fetched.htm")), "earlier run\r\n");
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace vok::output
