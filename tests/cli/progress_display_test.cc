#include "cli/progress_display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/configuration_values.h"
#include "cli/stdout_log.h"
#include "support/loopback_server.h"

namespace vok::cli {
namespace {

// A stream into memory standing in for the terminal.
class MemoryStream {
 public:
  MemoryStream() : file_(open_memstream(&data_, &size_)) {}
  ~MemoryStream() {
    std::fclose(file_);
    std::free(data_);
  }
  std::FILE* file() { return file_; }
  std::string Text() {
    std::fflush(file_);
    return std::string(data_, size_);
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* file_;
};

constexpr const char kErase[] = "\r\033[K";

TEST(StdoutLog, WritesEveryMessageAsOneLineByteForByte) {
  MemoryStream out;
  StdoutLog log(out.file());
  for (const char* text : {"Query finished", "", "    Connecting with http://a/\xe9\xff", "a\rb"})
    log.LogMessage(text);
  EXPECT_EQ(out.Text(), "Query finished\n\n    Connecting with http://a/\xe9\xff\na\rb\n");
}

TEST(ProgressDisplay, KeepsItsLineBelowTheLogOnTheSameTerminal) {
  MemoryStream terminal;
  StdoutLog log(terminal.file());
  std::string status = "one";
  ProgressDisplay progress(log, terminal.file(), true, [&] { return status; });

  progress.Changed();
  progress.LogMessage("Connected");
  std::string expected = std::string(kErase) + "one" + kErase + "Connected\n";
  EXPECT_EQ(terminal.Text(), expected);

  // Drawn again soon after, not at once.
  status = "two";
  ASSERT_TRUE(testing::LoopbackServer::WaitUntil(
      [&] { return terminal.Text().size() > expected.size(); }, 2000));
  expected += std::string(kErase) + "two";
  EXPECT_EQ(terminal.Text(), expected);

  progress.Finish();
  EXPECT_EQ(terminal.Text(), expected + kErase);
  progress.Changed();
  progress.LogMessage("Query finished");
  EXPECT_EQ(terminal.Text(), expected + kErase + "Query finished\n");
}

TEST(ProgressDisplay, LeavesALogOnAnotherStreamUntouched) {
  MemoryStream terminal;
  MemoryStream out;
  StdoutLog log(out.file());
  ProgressDisplay progress(log, terminal.file(), false, [] { return std::string("s"); });
  progress.Changed();
  progress.LogMessage("Connected");
  EXPECT_EQ(out.Text(), "Connected\n");
  EXPECT_EQ(terminal.Text(), std::string(kErase) + "s");
}

TEST(ProgressDisplay, DrawsABurstOfChangesOnce) {
  MemoryStream terminal;
  StdoutLog log(terminal.file());
  int drawn = 0;
  ProgressDisplay progress(log, terminal.file(), true, [&] {
    ++drawn;
    return std::string("s");
  });
  for (int i = 0; i < 1000; ++i) progress.Changed();
  EXPECT_EQ(drawn, 1);
  ASSERT_TRUE(testing::LoopbackServer::WaitUntil([&] { return drawn == 2; }, 2000));
}

TEST(ProgressLine, TellsTheCountersAndWhatTheLightSays) {
  FieldValues values = DefaultFieldValues();
  values.fields.max_links = 50;
  CliView view(values);
  EXPECT_EQ(ProgressLine(view), "Alta Vista: 0 of 50 links, 0 pages, starting");
  view.SetRunning(true);
  view.SetStateLight(platform::kRed, false);
  EXPECT_EQ(ProgressLine(view), "Alta Vista: 0 of 50 links, 0 pages, asking the service");
  view.SetStateLight(platform::kBlue, true);
  view.ShowLinksFollowed("12");
  view.ShowPagesFetched("9");
  EXPECT_EQ(ProgressLine(view), "Alta Vista: 12 of 50 links, 9 pages, fetching a page");
  view.SetStateLight(platform::kGreen, false);
  EXPECT_EQ(ProgressLine(view), "Alta Vista: 12 of 50 links, 9 pages, waiting");
}

}  // namespace
}  // namespace vok::cli
