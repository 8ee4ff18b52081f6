#include "output/page_counter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace vok::output {
namespace {

using testing::TempDir;
using testing::WriteFile;

TEST(PageCounter, StartsAtZeroAndNamesTheFreeFile) {
  TempDir dir;
  PageCounter counter;
  EXPECT_EQ(counter.value(), 0);
  EXPECT_EQ(counter.GetPageFileName(dir.File("prefix")), dir.File("prefix0.htm"));
  // Asking again without storing gives the same name.
  EXPECT_EQ(counter.GetPageFileName(dir.File("prefix")), dir.File("prefix0.htm"));
  EXPECT_EQ(counter.value(), 0);
}

TEST(PageCounter, StepsOverExistingFilesAndDirectories) {
  TempDir dir;
  WriteFile(dir.File("prefix0.htm"), "");
  WriteFile(dir.File("prefix1.htm"), "");
  std::filesystem::create_directory(dir.File("prefix2.htm"));
  WriteFile(dir.File("prefix4.htm"), "");
  PageCounter counter;
  EXPECT_EQ(counter.GetPageFileName(dir.File("prefix")), dir.File("prefix3.htm"));
  EXPECT_EQ(counter.value(), 3);
  // The run stores the page and counts it; the next free number follows.
  WriteFile(dir.File("prefix3.htm"), "");
  counter.Increment();
  EXPECT_EQ(counter.GetPageFileName(dir.File("prefix")), dir.File("prefix5.htm"));
  EXPECT_EQ(counter.value(), 5);
}

// A name taken by anything is not free: a page is never written through a
// link, wherever it points, nor into a pipe.
TEST(PageCounter, StepsOverLinksAndPipesToo) {
  TempDir dir;
  std::filesystem::create_symlink(dir.File("nowhere"), dir.File("prefix0.htm"));
  WriteFile(dir.File("target"), "");
  std::filesystem::create_symlink(dir.File("target"), dir.File("prefix1.htm"));
  ASSERT_EQ(::mkfifo(dir.File("prefix2.htm").c_str(), 0600), 0);
  PageCounter counter;
  EXPECT_EQ(counter.GetPageFileName(dir.File("prefix")), dir.File("prefix3.htm"));
}

// A number is free only when no file of it exists with any ending: a run
// after a restart numbers on past pages of every type, and a page of one
// type never takes the number of a page of another. The directory is read
// once a run: a file of another ending added during the run is seen by the
// next, so the names a run gives do not hang on when such files appear.
TEST(PageCounter, ANumberIsTakenByAFileOfAnyEnding) {
  TempDir dir;
  WriteFile(dir.File("prefix0.pdf"), "");
  WriteFile(dir.File("prefix1.tar.gz"), "");
  WriteFile(dir.File("prefix2.htm"), "");
  // Not of the form prefix, number, dot: these take no number.
  WriteFile(dir.File("prefix03.htm"), "");
  WriteFile(dir.File("prefix4"), "");
  WriteFile(dir.File("prefix5x.htm"), "");
  WriteFile(dir.File("otherprefix3.htm"), "");
  PageCounter counter;
  EXPECT_EQ(counter.GetPageFileName(dir.File("prefix"), "htm"), dir.File("prefix3.htm"));
  EXPECT_EQ(counter.GetPageFileName(dir.File("prefix"), "pdf"), dir.File("prefix3.pdf"));
  WriteFile(dir.File("prefix3.txt"), "");
  EXPECT_EQ(counter.GetPageFileName(dir.File("prefix"), "htm"), dir.File("prefix3.htm"));
  counter.ForgetListing();
  EXPECT_EQ(counter.GetPageFileName(dir.File("prefix"), "htm"), dir.File("prefix4.htm"));
}

TEST(PageCounter, CountsPastTheSixteenBitRange) {
  TempDir dir;
  PageCounter counter;
  for (int i = 0; i < 32767; ++i) counter.Increment();
  EXPECT_EQ(counter.GetPageFileName(dir.File("p")), dir.File("p32767.htm"));
  counter.Increment();
  EXPECT_EQ(counter.GetPageFileName(dir.File("p")), dir.File("p32768.htm"));
  EXPECT_EQ(counter.value(), 32768);
}

}  // namespace
}  // namespace vok::output
