// vok-cli as a child process against the small web: every fault mode in one
// run, a run killed in the middle and started again, and files that cannot be
// written any more. The child's every host leads to loopback.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "support/cli_process.h"
#include "support/result_pages.h"
#include "web_rig.h"

namespace vok::testing {
namespace {

// Tells whether the text consists of complete CR LF lines; empty text counts as complete. "a\r\nb"
// fails at the end check and "a\nb\r\n" in the loop. A CR without an LF is let through.
bool AllLinesWhole(const std::string& text) {
  if (text.empty()) return true;
  // The size is tested first because size() - 2 is unsigned and would wrap for a single byte.
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  return true;
}

// The initializers of out_dir_ and services_ use home_, so home_ must stay declared before them.
// Args hands over only the path of the services file, so WriteServices has to run before the child
// is started.
class CliReliabilityTest : public ::testing::Test {
 protected:
  // The services file leads the service host to the scripted service, or to
  // the simulator when service_on_simulator.
  void WriteServices(bool service_on_simulator = false) {
    std::string text = "[altavista]\nhost=" + std::string(kServiceHost) +
                       "\nown_domain=" + TestServiceSettings().altavista_own_domain +
                       "\n[resolve]\n";
    for (const auto& [name, address] : web_.Names(service_on_simulator))
      text += name + "=" + address + "\n";
    WriteFile(services_, text);
  }

  // The test's own arguments go last, which leaves the search term at the end of the command line.
  std::vector<std::string> Args(const std::vector<std::string>& own) const {
    std::vector<std::string> args{"--services", services_, "--port", std::to_string(web_.port()),
                                  "-o",         out_dir_,  "-q"};
    args.insert(args.end(), own.begin(), own.end());
    return args;
  }

  std::string Out(const std::string& name) const { return out_dir_ + "/" + name; }
  // Matches only text that has gone through WithDatesMasked, as the date in it is the mask.
  std::string Header(const std::string& term = "vok") const {
    return HeaderBlock("Alta Vista", term, kMaskedDate);
  }
  // The number n is part of the file name, so expecting it also checks how the run counts its
  // pages.
  Lines Stored(const std::string& link, int n) const {
    return {"", "    Connecting with " + link,
            "    Page written to file: " + Out("prefix" + std::to_string(n) + ".htm")};
  }
  Lines Finished() const { return {"", "Query finished", "Output is in " + Out("fetched.htm")}; }

  SmallWeb web_;
  TempDir home_;
  const std::string out_dir_ = home_.File("out");
  const std::string services_ = home_.File("services.ini");
};

TEST_F(CliReliabilityTest, EveryFaultModeInOneRunEachLinkWithWhatTheUserSees) {
  ASSERT_TRUE(web_.ok());
  WriteServices(/*service_on_simulator=*/true);
  CliProcess cli(Args({"-n", "20", "--page-timeout", "1", "--bytes-per-page", "5000", "faults"}),
                 home_.path());
  ASSERT_TRUE(cli.WaitForExit(60000));
  EXPECT_FALSE(cli.crashed());
  EXPECT_EQ(cli.exit_code(), 0) << cli.err();

  const auto link = [](const std::string& mode) {
    return SimLink("fault/" + mode + "/" + mode + ".htm");
  };
  const std::string refused = "http://" + std::string(kRefusedHost) + "/fault/refuse/refuse.htm";
  const std::string reset = "Failed to get page: Connection reset by peer";
  EXPECT_EQ(cli.Lines(),
            Concat({RunRig::ResultPage(),
                    RunRig::Failed(refused, "Failed to connect: Connection refused"),
                    RunRig::Failed(link("close"), reset),
                    RunRig::Failed(link("stall"), "Failed to get page: Operation timed out"),
                    Stored(link("slow"), 0), RunRig::Failed(link("reset"), reset),
                    Stored(link("endless"), 1),
                    RunRig::Failed(link("endless-header"),
                                   "Failed to get page: Answer head larger than 65536 bytes"),
                    Stored(link("binary"), 2), Stored(link("cr"), 3), Stored(link("lf"), 4),
                    RunRig::ResultPage(), Stored(link("huge"), 5), Stored(link("empty"), 6),
                    Stored(link("cut"), 7), Finished()}));
  EXPECT_EQ(WithDatesMasked(ReadFile(Out("badlinks.htm"))),
            Header("faults") + "Failed to connect with: " + refused + "<br>\r\n" +
                "Query failed: " + link("close") + "<br>\r\n" + "Query failed: " + link("stall") +
                "<br>\r\n" + "Query failed: " + link("reset") + "<br>\r\n" +
                "Query failed: " + link("endless-header") + "<br>\r\n");
  // A page that failed leaves no file: the next one takes its number.
  std::string index = Header("faults");
  for (const auto& [mode, n] : std::vector<std::pair<std::string, int>>{{"slow", 0},
                                                                        {"endless", 1},
                                                                        {"binary", 2},
                                                                        {"cr", 3},
                                                                        {"lf", 4},
                                                                        {"huge", 5},
                                                                        {"empty", 6},
                                                                        {"cut", 7}})
    index += IndexEntry(n, link(mode));
  EXPECT_EQ(WithDatesMasked(ReadFile(Out("fetched.htm"))), index + "<BR><BR>\r\n");
  // The 2 GB page stopped at the byte limit.
  EXPECT_EQ(ReceivedBody(Out("prefix5.htm"), link("huge")).size(), 5000u);
  EXPECT_FALSE(FileExists(Out("prefix8.htm")));
}

TEST_F(CliReliabilityTest, AKilledRunLeavesWholeLinesAndTheNextRunAppendsAfterThem) {
  ASSERT_TRUE(web_.ok());
  WriteServices();
  const std::string ok = SimLink("ok.htm"), stalled = FaultLink("stall");
  web_.ServeResults({ok, ok, ok, ok, ok, stalled, ok});
  {
    CliProcess cli(Args({"vok"}), home_.path());
    // Killed while it waits for the sixth page, the one in progress.
    ASSERT_TRUE(LoopbackServer::WaitUntil(
        [&] { return web_.simulator().request_lines().size() == 6 || cli.exited(); }, 20000));
    cli.Signal(SIGKILL);
    ASSERT_TRUE(cli.WaitForExit());
    EXPECT_TRUE(cli.crashed());
  }
  std::string index = Header();
  for (int n = 0; n < 5; ++n) {
    index += IndexEntry(n, ok);
    EXPECT_EQ(ReadFile(Out("prefix" + std::to_string(n) + ".htm")), OkPageBody() + BottomLink(ok));
  }
  EXPECT_EQ(WithDatesMasked(ReadFile(Out("fetched.htm"))), index);
  EXPECT_EQ(WithDatesMasked(ReadFile(Out("badlinks.htm"))), Header());
  // The page in progress had not sent its head: its file, made while the
  // answer was awaited, holds nothing and has no index entry; the next run
  // numbers on past it.
  const bool made = FileExists(Out("prefix5.htm"));
  if (made) {
    EXPECT_EQ(ReadFile(Out("prefix5.htm")), "");
  }

  web_.ServeResults({SimLink("second.htm")});
  CliProcess again(Args({"vok"}), home_.path());
  ASSERT_TRUE(again.WaitForExit());
  EXPECT_EQ(again.exit_code(), 0) << again.err();
  EXPECT_EQ(WithDatesMasked(ReadFile(Out("fetched.htm"))),
            index + Header() + IndexEntry(made ? 6 : 5, SimLink("second.htm")) + "<BR><BR>\r\n");
  EXPECT_EQ(WithDatesMasked(ReadFile(Out("badlinks.htm"))), Header() + Header());
  for (const char* file : {"fetched.htm", "badlinks.htm"})
    EXPECT_TRUE(AllLinesWhole(ReadFile(Out(file)))) << file;
}

constexpr rlim_t kFileSizeLimit = 65536;

TEST_F(CliReliabilityTest, APageBeyondTheFileSizeLimitFailsWithTheSystemsTextAndTheRunGoesOn) {
  ASSERT_TRUE(web_.ok());
  WriteServices();
  const std::string endless = FaultLink("endless"), ok = SimLink("ok.htm");
  web_.ServeResults({endless, ok});
  // Every file the child writes may grow to 64 KiB; writing past that fails
  // with EFBIG instead of killing the child.
  CliProcess cli(Args({"vok"}), home_.path(), [] {
    const rlimit limit{kFileSizeLimit, kFileSizeLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_IGN);
  });
  ASSERT_TRUE(cli.WaitForExit());
  EXPECT_FALSE(cli.crashed());
  EXPECT_EQ(cli.exit_code(), 0) << cli.err();
  EXPECT_EQ(cli.Lines(), Concat({RunRig::ResultPage(),
                                 RunRig::Failed(endless, "Failed to get page: File too large"),
                                 Stored(ok, 0), Finished()}));
  EXPECT_EQ(WithDatesMasked(ReadFile(Out("badlinks.htm"))),
            Header() + "Query failed: " + endless + "<br>\r\n");
  EXPECT_EQ(WithDatesMasked(ReadFile(Out("fetched.htm"))),
            Header() + IndexEntry(0, ok) + "<BR><BR>\r\n");
  // What reached the disk of the page that failed is gone: the next page
  // took its number.
  EXPECT_EQ(ReadFile(Out("prefix0.htm")), OkPageBody() + BottomLink(ok));
  EXPECT_FALSE(FileExists(Out("prefix1.htm")));
}

TEST_F(CliReliabilityTest, AnIndexThatCannotBeAppendedToIsReportedAndTheRunGoesOn) {
  ASSERT_TRUE(web_.ok());
  WriteServices();
  const std::string ok = SimLink("ok.htm"), second = SimLink("second.htm");
  const std::string index = Out("fetched.htm");
  // Once the run has written its header blocks, a directory takes the index
  // file's place, so that every later append to it cannot open it.
  web_.service().SetHandler([&](const std::string&) {
    std::filesystem::remove(index);
    std::filesystem::create_directory(index);
    return Reply::Answer(HttpAnswer(ResultPageBody("Alta Vista", {ok, second})));
  });
  CliProcess cli(Args({"vok"}), home_.path());
  ASSERT_TRUE(cli.WaitForExit());
  EXPECT_EQ(cli.exit_code(), 0) << cli.err();
  const auto cannot = [&](const std::string& line) {
    return "Cannot append \"" + line + "\" to " + index;
  };
  const auto entry = [](int n, const std::string& url) {
    const std::string line = IndexEntry(n, url);
    return line.substr(0, line.size() - 2);
  };
  EXPECT_EQ(cli.Lines(),
            Concat({RunRig::ResultPage(),
                    Stored(ok, 0),
                    {cannot(entry(0, ok))},
                    Stored(second, 1),
                    {cannot(entry(1, second))},
                    {"", "Query finished", cannot("<BR><BR>"), "Output is in " + index}}));
  EXPECT_EQ(ReadFile(Out("prefix1.htm")),
            "<html><body><p>The second vok page.</p></body></html>\n" + BottomLink(second));
  EXPECT_EQ(WithDatesMasked(ReadFile(Out("badlinks.htm"))), Header());
}

// The same limit with SIGXFSZ at the action a shell leaves it, which ends a
// process that writes past the limit: vok-cli ignores it, so the index
// entry that does not fit fails with EFBIG and is cut back, the first such
// line is logged once with its reason, and the run stores every page.
TEST_F(CliReliabilityTest, AnIndexPastTheFileSizeLimitKeepsWholeLinesAndSaysSoOnce) {
  ASSERT_TRUE(web_.ok());
  WriteServices();
  const std::string ok = SimLink("ok.htm");
  constexpr int kLinks = 10;
  web_.ServeResults(std::vector<std::string>(kLinks, ok));
  // Room for the header block and a few entries of the index; each page
  // file and the bad-links file stay well below it.
  constexpr rlim_t kSmallLimit = 400;
  CliProcess cli(Args({"vok"}), home_.path(), [] {
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{kSmallLimit, kSmallLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  ASSERT_TRUE(cli.WaitForExit());
  ASSERT_FALSE(cli.crashed()) << "ended by signal " << cli.exit_code();
  EXPECT_EQ(cli.exit_code(), 0) << cli.err();

  const std::string index = ReadFile(Out("fetched.htm"));
  EXPECT_TRUE(AllLinesWhole(index)) << index;
  EXPECT_LE(index.size(), kSmallLimit);
  // The entries that fit, in order, none after the first that did not, and
  // the run's end line, which is short enough to fit after them.
  const std::string end_line = "<BR><BR>\r\n";
  ASSERT_TRUE(index.ends_with(end_line)) << index;
  const std::string entries = WithDatesMasked(index.substr(0, index.size() - end_line.size()));
  std::string expected = Header();
  int kept = 0;
  while (kept < kLinks && (expected + IndexEntry(kept, ok)).size() <= entries.size())
    expected += IndexEntry(kept++, ok);
  ASSERT_GT(kept, 0);
  ASSERT_LT(kept, kLinks);
  EXPECT_EQ(entries, expected);

  int written = 0, reported = 0;
  for (const std::string& line : cli.Lines()) {
    if (line.starts_with("    Page written to file: ")) ++written;
    if (line.starts_with("Cannot append ")) {
      ++reported;
      const std::string entry = IndexEntry(kept, ok);
      EXPECT_EQ(line, "Cannot append \"" + entry.substr(0, entry.size() - 2) + "\" to " +
                          Out("fetched.htm") +
                          ": File too large (further lines that fail are not reported)");
    }
  }
  EXPECT_EQ(written, kLinks);
  EXPECT_EQ(reported, 1);
}

}  // namespace
}  // namespace vok::testing
