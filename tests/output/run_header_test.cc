#include "output/run_header.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/recording_log.h"
#include "support/temp_dir.h"

namespace vok::output {
namespace {

using testing::FileExists;
using testing::ReadFile;
using testing::RecordingLog;
using testing::TempDir;
using testing::WriteFile;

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

TEST(WriteRunHeader, AppendsToWhatIsThere) {
  TempDir dir;
  RecordingLog log;
  WriteFile(dir.File("fetched.htm"), "earlier run\r\n");
  EXPECT_TRUE(WriteRunHeader(dir.File("fetched.htm"), "a+b \"c d\"", "Alta Vista",
                             "01/02/2024 13:04:05", log));
  EXPECT_EQ(ReadFile(dir.File("fetched.htm")), std::string("earlier run\r\n") + kBlock);
}

TEST(WriteRunHeader, MissingDirectoryLogsTheFileAndTheReason) {
  TempDir dir;
  RecordingLog log;
  const std::string file = dir.File("missing/fetched.htm");
  EXPECT_FALSE(WriteRunHeader(file, "x", "Lycos", "now", log));
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0], "Couldn't open file: " + file);
  EXPECT_EQ(log.lines()[1], std::strerror(ENOENT));
  EXPECT_FALSE(FileExists(file));
}

}  // namespace
}  // namespace vok::output
