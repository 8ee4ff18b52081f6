#include "cli/progress_display.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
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

// A link can carry any byte: none of them may drive the terminal or split a
// message over several lines. Every other byte goes out as it is.
TEST(StdoutLog, WritesEveryMessageAsExactlyOneLine) {
  MemoryStream out;
  StdoutLog log(out.file());
  const std::pair<std::string, std::string> cases[] = {
      {"Query finished", "Query finished\n"},
      {"", "\n"},
      {"    Connecting with http://a/\xe9\xff\\x41",
       "    Connecting with http://a/\xe9\xff\\x41\n"},
      {"a\rb\nc", "a\\x0Db\\x0Ac\n"},
      {"\x1b]0;title\x07\x1b[31mred\bX\x7f", "\\x1B]0;title\\x07\\x1B[31mred\\x08X\\x7F\n"},
      {std::string("nul\0", 4), "nul\\x00\n"},
  };
  std::string expected;
  for (const auto& [text, line] : cases) {
    log.LogMessage(text);
    expected += line;
  }
  EXPECT_EQ(out.Text(), expected);
  EXPECT_FALSE(log.gone());
}

// On a terminal, the C1 controls (raw or in UTF-8), the bidirectional
// overrides and bytes that are not UTF-8 are escapes as well; a pipe or a
// file gets them as they are.
TEST(StdoutLog, EscapesWhatWouldDriveATerminalOnlyOnATerminal) {
  const struct {
    std::string text;
    std::string on_terminal;
    std::string in_a_file;
  } cases[] = {
      {"caf\xc3\xa9 \xe6\xa4\x9c", "caf\xc3\xa9 \xe6\xa4\x9c", "caf\xc3\xa9 \xe6\xa4\x9c"},
      {"csi \x9b"
       "31m",
       "csi \\x9B31m",
       "csi \x9b"
       "31m"},
      {"csi \xc2\x9b"
       "31m \xc2\x85",
       "csi \\xC2\\x9B31m \\xC2\\x85",
       "csi \xc2\x9b"
       "31m \xc2\x85"},
      {"exe.\xe2\x80\xaetxt \xe2\x81\xa6x\xe2\x81\xa9",
       "exe.\\xE2\\x80\\xAEtxt \\xE2\\x81\\xA6x\\xE2\\x81\\xA9",
       "exe.\xe2\x80\xaetxt \xe2\x81\xa6x\xe2\x81\xa9"},
      {"bad \xe9\xff\xc0\xaf", "bad \\xE9\\xFF\\xC0\\xAF", "bad \xe9\xff\xc0\xaf"},
      {"c0 \x1b[2J", "c0 \\x1B[2J", "c0 \\x1B[2J"},
  };
  for (const bool terminal : {true, false}) {
    MemoryStream out;
    StdoutLog log(out.file());
    log.set_terminal(terminal);
    std::string expected;
    for (const auto& c : cases) {
      log.LogMessage(c.text);
      expected += (terminal ? c.on_terminal : c.in_a_file) + "\n";
    }
    EXPECT_EQ(out.Text(), expected) << (terminal ? "terminal" : "file");
  }
}

// A reader that has gone (a closed pipe) is seen at the first message that
// cannot be written, and at every one after it.
TEST(StdoutLog, TellsWhenItsReaderHasGone) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  const auto old_pipe = std::signal(SIGPIPE, SIG_IGN);
  std::FILE* out = ::fdopen(ends[1], "w");
  ASSERT_NE(out, nullptr);
  StdoutLog log(out);
  int told = 0;
  log.set_on_gone([&] { ++told; });
  log.LogMessage("first");
  EXPECT_TRUE(log.gone());
  log.LogMessage("second");
  EXPECT_EQ(told, 2);
  std::fclose(out);
  std::signal(SIGPIPE, old_pipe);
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

// A line wider than the terminal wraps, and erasing it in place leaves its
// first part behind: it is cut to the width, and drawn again when the width
// changes.
TEST(ProgressDisplay, FitsItsLineToTheTerminalsWidth) {
  MemoryStream terminal;
  StdoutLog log(terminal.file());
  int columns = 12;
  ProgressDisplay progress(
      log, terminal.file(), true, [] { return std::string("Alta Vista: 3 of 10 links"); },
      [&] { return columns; });
  progress.Changed();
  std::string expected = std::string(kErase) + "Alta Vista:";  // 11 columns of 12
  EXPECT_EQ(terminal.Text(), expected);

  columns = 8;
  ASSERT_TRUE(testing::LoopbackServer::WaitUntil(
      [&] { return terminal.Text().size() > expected.size(); }, 2000));
  expected += std::string(kErase) + "Alta Vi";
  EXPECT_EQ(terminal.Text(), expected);

  columns = 0;  // not known: nothing is cut
  ASSERT_TRUE(testing::LoopbackServer::WaitUntil(
      [&] { return terminal.Text().size() > expected.size(); }, 2000));
  EXPECT_EQ(terminal.Text(), expected + kErase + "Alta Vista: 3 of 10 links");
}

// A service's name in a script of wide characters is cut by the columns it
// takes, never inside a character; bytes that would drive the terminal are
// escapes, four plain characters each, cut like any others.
TEST(ProgressDisplay, CutsByColumnsNeverInsideACharacter) {
  const struct {
    const char* status;
    int columns;
    const char* shown;
  } cases[] = {
      // Ten wide characters of two columns each, and 19 columns to fill.
      {"\xe6\xa4\x9c\xe7\xb4\xa2\xe3\x82\xa8\xe3\x83\xb3\xe3\x82\xb8\xe3\x83\xb3\xe3\x81\xae\xe3"
       "\x83"
       "\x86\xe3\x82\xb9\xe3\x83\x88: 0 of 10 links",
       20,
       "\xe6\xa4\x9c\xe7\xb4\xa2\xe3\x82\xa8\xe3\x83\xb3\xe3\x82\xb8\xe3\x83\xb3\xe3\x81\xae\xe3"
       "\x83"
       "\x86\xe3\x82\xb9"},
      {"caf\xc3\xa9 e\xcc\x81t\xc3\xa9: 1", 10, "caf\xc3\xa9 e\xcc\x81t\xc3\xa9:"},
      {"a\xe2\x80\xae"
       "b\x9b"
       "c",
       40, "a\\xE2\\x80\\xAEb\\x9Bc"},
      {"\xc2\x9b"
       "31m",
       6, "\\xC2\\"},
  };
  for (const auto& c : cases) {
    MemoryStream terminal;
    StdoutLog log(terminal.file());
    ProgressDisplay progress(
        log, terminal.file(), true, [&] { return std::string(c.status); },
        [&] { return c.columns; });
    progress.Changed();
    EXPECT_EQ(terminal.Text(), std::string(kErase) + c.shown) << c.status;
    progress.Finish();
  }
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
