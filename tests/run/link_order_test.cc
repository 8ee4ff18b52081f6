// Outcomes of links that end in any order come out as a sequential run
// writes them; a Stop leaves no temporary file behind.
#include "run/link_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace vok::run {
namespace {

// What the release of outcomes writes: the log, the renames that number the
// pages, the index and bad-links lines and the counters, as one transcript.
struct Writer {
  // Every effect goes into one list, so a comparison checks the order between the log, the renames
  // and the counters as well as their contents.
  std::vector<std::string> transcript;
  // Moves on only when a file is renamed, so failed links leave no gap in the page numbers.
  int page_number = 0;
  int fetched = 0;
  int failed = 0;
  std::vector<std::string> discarded;

  LinkOrder::Release Release();
  LinkOrder::Discard Discard() {
    // Holds a pointer to the Writer, and a LinkOrder may still discard while it is destroyed. The
    // Writer must therefore be declared first, as the tests do.
    return [this](const std::string& file) { discarded.push_back(file); };
  }
};

// What link i writes at its turn: it fails when i is a multiple of 3, else
// stores a page.
struct Written {
  std::vector<std::string> messages;
  std::string temporary_file;
  std::vector<std::string> index_lines;
  std::vector<std::string> bad_link_lines;
  int pages_fetched = 0;
  int pages_failed = 0;
};

// Depends on nothing but i, so the outcome passed in and the lines written at release can be
// worked out separately and still agree.
Written WrittenBy(std::size_t i) {
  const std::string n = std::to_string(i);
  Written written;
  // 0 counts as a multiple of 3, so link 0 is a failure and has no file.
  written.messages = {"Connecting with link" + n, i % 3 == 0 ? "Failed " + n : "Fetched " + n};
  if (i % 3 == 0) {
    written.bad_link_lines = {"bad link" + n};
    written.pages_failed = 1;
  } else {
    written.temporary_file = ".vok-part-" + n;
    written.index_lines = {"index link" + n};
    written.pages_fetched = 1;
  }
  return written;
}

// The outcome carries the file alone. Writer::Release derives the other lines again from the
// link's number.
LinkOutcome OutcomeOf(std::size_t i) { return LinkOutcome{WrittenBy(i).temporary_file}; }

LinkOrder::Release Writer::Release() {
  return [this](std::size_t link, LinkOutcome& outcome) {
    const Written written = WrittenBy(link);
    for (const std::string& message : written.messages) transcript.push_back("log " + message);
    // Asks the outcome for its file and not the lines derived from the link, since some tests
    // complete a link with the outcome of another number.
    if (!outcome.temporary_file.empty())
      transcript.push_back("rename " + outcome.temporary_file + " prefix" +
                           std::to_string(page_number++) + ".htm");
    for (const std::string& line : written.index_lines) transcript.push_back("index " + line);
    for (const std::string& line : written.bad_link_lines) transcript.push_back("bad " + line);
    fetched += written.pages_fetched;
    failed += written.pages_failed;
    // Running totals after each link, so links released in the wrong order change these lines too.
    transcript.push_back("counters " + std::to_string(link) + " " + std::to_string(fetched) + " " +
                         std::to_string(failed));
  };
}

// The reference: links completed in their own order never have to wait for one another.
std::vector<std::string> SequentialTranscript(std::size_t links) {
  Writer writer;
  LinkOrder order(writer.Release(), writer.Discard());
  for (std::size_t i = 0; i < links; ++i) order.Complete(i, OutcomeOf(i));
  return writer.transcript;
}

TEST(LinkOrder, AnyCompletionOrderWritesWhatASequentialRunWrites) {
  constexpr std::size_t kLinks = 40;
  const std::vector<std::string> expected = SequentialTranscript(kLinks);
  // Of 0 to 39, 14 are multiples of 3 (0, 3 and so on to 39) and fail, which leaves 40 - 14 = 26
  // pages. This guards against an expected transcript that is empty or too short.
  ASSERT_EQ(std::count_if(expected.begin(), expected.end(),
                          [](const std::string& line) { return line.starts_with("rename"); }),
            26);
  // A fixed seed repeats the same orders from run to run, so the round named in a failure can be
  // looked at again.
  std::mt19937 random(21);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::size_t> completion(kLinks);
    std::iota(completion.begin(), completion.end(), 0);
    std::shuffle(completion.begin(), completion.end(), random);
    Writer writer;
    LinkOrder order(writer.Release(), writer.Discard());
    for (std::size_t link : completion) {
      order.Complete(link, OutcomeOf(link));
      // Nothing of a link is out before the links ahead of it.
      EXPECT_LE(order.next() + order.held(), kLinks);
    }
    EXPECT_EQ(writer.transcript, expected) << "round " << round;
    EXPECT_EQ(order.held(), 0u);
    EXPECT_TRUE(writer.discarded.empty());
  }
}

TEST(LinkOrder, AnOutcomeWaitsForTheLinksAheadOfIt) {
  Writer writer;
  // The last argument is the first link to release, so 5 is at the front and nothing before it is
  // waited for.
  LinkOrder order(writer.Release(), writer.Discard(), 5);
  order.Complete(7, OutcomeOf(7));
  order.Complete(6, OutcomeOf(6));
  EXPECT_TRUE(writer.transcript.empty());
  EXPECT_EQ(order.held(), 2u);
  // One call releases three links: 5 itself, then 6 and 7, which were held. 5 and 7 store pages
  // and 6 fails, which gives the totals 2 and 1 in the last line.
  order.Complete(5, OutcomeOf(5));
  EXPECT_EQ(order.next(), 8u);
  EXPECT_EQ(writer.transcript.front(), "log Connecting with link5");
  EXPECT_EQ(writer.transcript.back(), "counters 7 2 1");
}

TEST(LinkOrder, StopDiscardsWhatIsHeldAndWhatComesLater) {
  Writer writer;
  {
    // The inner block ends the order before the checks, so a file discarded a second time on
    // destruction would show in the list.
    LinkOrder order(writer.Release(), writer.Discard());
    // Link 0 gets the outcome of 1 because that of 0 has no file to rename.
    order.Complete(0, OutcomeOf(1));  // released at once
    // Link 1 has not ended, so this and the next two are held.
    order.Complete(2, OutcomeOf(2));
    order.Complete(3, OutcomeOf(3));  // a failure: no file
    order.Complete(4, OutcomeOf(4));
    order.DiscardHeld();
    EXPECT_EQ(order.held(), 0u);
    // A fetch that ends after the Stop leaves its file too.
    order.Complete(1, OutcomeOf(5));
  }
  // 2 and 4 come from DiscardHeld, in link order, and 5 from the late Complete. Link 3 had no file
  // and adds no entry.
  EXPECT_EQ(writer.discarded,
            (std::vector<std::string>{".vok-part-2", ".vok-part-4", ".vok-part-5"}));
  EXPECT_EQ(writer.page_number, 1);
}

TEST(LinkOrder, TheOrderGoingAwayDiscardsWhatIsHeld) {
  Writer writer;
  {
    LinkOrder order(writer.Release(), writer.Discard());
    // Link 0 never ends, so this outcome is still held when the block closes.
    order.Complete(1, OutcomeOf(1));
  }
  EXPECT_EQ(writer.discarded, (std::vector<std::string>{".vok-part-1"}));
  EXPECT_TRUE(writer.transcript.empty());
}

TEST(LinkOrder, ALinkToldTwiceCostsNoFile) {
  Writer writer;
  LinkOrder order(writer.Release(), writer.Discard());
  order.Complete(1, OutcomeOf(1));
  // Link 1 already has a held outcome. The first one stays and the file of the second is
  // discarded.
  order.Complete(1, OutcomeOf(2));
  order.Complete(0, OutcomeOf(0));
  // Link 0 has been released by now, so its second outcome can only be discarded.
  order.Complete(0, OutcomeOf(4));
  EXPECT_EQ(writer.discarded, (std::vector<std::string>{".vok-part-2", ".vok-part-4"}));
  EXPECT_EQ(order.next(), 2u);
}

TEST(LinkOrder, MessagesToldDuringAFetchShowForTheLinkAtTheFrontAtOnce) {
  Writer writer;
  std::vector<std::string> shown;
  // The fourth argument is called for each message shown. Here it also writes to the transcript,
  // so that shown messages and released lines can be compared in one order.
  LinkOrder order(writer.Release(), writer.Discard(), 0,
                  [&](std::size_t link, const std::string& message) {
                    shown.push_back(std::to_string(link) + " " + message);
                    writer.transcript.push_back("log " + message);
                  });
  // Empty until the link at the front has told something; being at the front is not enough.
  EXPECT_FALSE(order.shown_link());
  order.Tell(0, "Connecting with a0");
  order.Tell(1, "Connecting with a1");
  order.Tell(2, "Connecting with a2");
  EXPECT_EQ(shown, std::vector<std::string>{"0 Connecting with a0"});
  EXPECT_EQ(order.shown_link(), 0u);  // Skip ends link 0
  // Held, as is what link 2 told: links 0 and 1 are still ahead of it.
  order.Complete(2, OutcomeOf(2));
  order.Tell(1, "Redirected to b1");
  EXPECT_EQ(shown.size(), 1u);
  order.Complete(0, OutcomeOf(0));
  // Link 1 is at the front now: what it told shows, its outcome waits.
  EXPECT_EQ(shown, (std::vector<std::string>{"0 Connecting with a0", "1 Connecting with a1",
                                             "1 Redirected to b1"}));
  EXPECT_EQ(order.shown_link(), 1u);
  order.Tell(1, "Fetching");
  EXPECT_EQ(shown.back(), "1 Fetching");
  // Releases link 1, then shows what link 2 told and releases its held outcome in the same call.
  order.Complete(1, OutcomeOf(1));
  EXPECT_EQ(shown.back(), "2 Connecting with a2");
  // Link 2 is already released, yet it stays the shown link, because link 3 has told nothing so
  // far.
  EXPECT_EQ(order.shown_link(), 2u);
  // For each link the messages it told come first, then the lines of its release.
  const std::vector<std::string> expected = {"log Connecting with a0",
                                             "log Connecting with link0",
                                             "log Failed 0",
                                             "bad bad link0",
                                             "counters 0 0 1",
                                             "log Connecting with a1",
                                             "log Redirected to b1",
                                             "log Fetching",
                                             "log Connecting with link1",
                                             "log Fetched 1",
                                             "rename .vok-part-1 prefix0.htm",
                                             "index index link1",
                                             "counters 1 1 1",
                                             "log Connecting with a2",
                                             "log Connecting with link2",
                                             "log Fetched 2",
                                             "rename .vok-part-2 prefix1.htm",
                                             "index index link2",
                                             "counters 2 2 1"};
  EXPECT_EQ(writer.transcript, expected);
  // After a Stop nothing more shows.
  order.Tell(3, "Connecting with a3");
  // Link 3 was at the front, so its first message had shown. From here on its messages are
  // dropped.
  order.DiscardHeld();
  order.Tell(3, "late");
  EXPECT_EQ(shown.back(), "3 Connecting with a3");
}

}  // namespace
}  // namespace vok::run
