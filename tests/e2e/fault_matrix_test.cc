// Whole runs against servers that misbehave in every way the simulator
// knows, once as a linked page and once as the search service itself: the
// message log line by line, the bad-links lines, the files left on disk, and
// that the run goes on to the next link.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "simulator/result_pages.h"
#include "support/result_pages.h"
#include "web_rig.h"

namespace vok::testing {
namespace {

// Every byte value, NUL first, twice over: the body the binary mode sends
// before the page.
std::string EveryByteTwice() {
  std::string bytes;
  for (int round = 0; round < 2; ++round)
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

struct LinkFault {
  const char* sees;  // what the user sees, for the failure message
  std::string link;
  std::string page_timeout = "5";
  std::string byte_limit = "1000000";
  // The indented message of a failed link; empty when the page is stored.
  std::string failure;
  bool connect_failure = false;
  // For a stored page: a check of the bytes received after the header, as
  // the page file holds them.
  std::function<bool(const std::string& body)> body_is;
};

TEST(FaultMatrix, EveryMisbehavingPageEndsInItsOwnWayAndTheRunGoesOn) {
  const std::string ok_body = OkPageBody();
  const auto exactly = [](std::string expected) {
    return [expected](const std::string& body) { return body == expected; };
  };
  const auto nothing = exactly("");
  const LinkFault cases[] = {
      {"a host that refuses: 'Failed to connect' and no page file",
       "http://" + std::string(kRefusedHost) + "/fault/refuse/refuse.htm", "5", "1000000",
       "Failed to connect: Connection refused", true, nullptr},
      {"a server that resets at once: 'Failed to get page' with the reset", FaultLink("close"), "5",
       "1000000", "Failed to get page: Connection reset by peer", false, nullptr},
      {"a server that never answers: 'Failed to get page' after the timeout", FaultLink("stall"),
       "0.3", "1000000", "Failed to get page: Operation timed out", false, nullptr},
      // One byte every 2 ms against a timeout of 200 ms: each byte comes in
      // time although the whole answer takes longer. A header that comes one
      // byte per block never shows its blank line inside one block, so the
      // body is dropped with it unless bytes happened to arrive together.
      {"a server that answers one byte at a time: the page is stored", FaultLink("slow"), "0.2",
       "1000000", "", false,
       [ok_body](const std::string& body) { return EndsWith(ok_body, body); }},
      {"a reset in the middle of the body: 'Failed to get page', no part left on disk",
       FaultLink("reset"), "5", "1000000", "Failed to get page: Connection reset by peer", false,
       nullptr},
      {"a body that never ends: stored up to the byte limit", FaultLink("endless"), "5", "5000", "",
       false,
       [ok_body](const std::string& body) {
         return body.size() == 5000 && body.compare(0, ok_body.size(), ok_body) == 0;
       }},
      {"a header that never ends: 'Failed to get page' past its bound", FaultLink("endless-header"),
       "5", "5000", "Failed to get page: Answer head larger than 65536 bytes", false, nullptr},
      {"NUL and 8-bit bytes: stored byte for byte", FaultLink("binary"), "5", "1000000", "", false,
       exactly(EveryByteTwice() + ok_body)},
      {"CR-only line ends: no blank line, stored with no body", FaultLink("cr"), "5", "1000000", "",
       false, nothing},
      {"LF-only line ends: the body after the blank line", FaultLink("lf"), "5", "1000000", "",
       false, exactly(ok_body)},
      {"a 2 GB body: stored up to the byte limit", FaultLink("huge"), "5", "100000", "", false,
       [](const std::string& body) { return body.size() == 100000; }},
      {"an empty answer: stored with no body", FaultLink("empty"), "5", "1000000", "", false,
       nothing},
      {"a page cut off half-way: stored as it came", FaultLink("cut"), "5", "1000000", "", false,
       exactly(simulator::CutBody(ok_body))},
  };
  for (const LinkFault& c : cases) {
    SCOPED_TRACE(c.sees);
    SmallWeb web;
    ASSERT_TRUE(web.ok());
    const std::string next = SimLink("ok.htm");
    web.ServeResults({c.link, next});
    RunRig rig(web);
    rig.view.fields.page_timeout_text = c.page_timeout;
    rig.view.byte_limit_text = c.byte_limit;
    rig.controller.RunSearch();

    const bool stored = c.failure.empty();
    // A page that failed leaves no file: the next page takes its number.
    const int next_number = stored ? 1 : 0;
    Lines first = stored ? rig.Stored(c.link, 0) : RunRig::Failed(c.link, c.failure);
    EXPECT_EQ(rig.log.lines(),
              Concat({RunRig::ResultPage(), first, rig.Stored(next, next_number), rig.Finished()}));
    const std::string bad =
        !stored ? (c.connect_failure ? "Failed to connect with: " : "Query failed: ") + c.link +
                      "<br>\r\n"
                : "";
    EXPECT_EQ(ReadFile(rig.Out("badlinks.htm")), rig.Header() + bad);
    EXPECT_EQ(ReadFile(rig.Out("fetched.htm")), rig.Header() +
                                                    (stored ? IndexEntry(0, c.link) : "") +
                                                    IndexEntry(next_number, next) + "<BR><BR>\r\n");
    EXPECT_EQ(ReadFile(rig.Out("prefix" + std::to_string(next_number) + ".htm")),
              ok_body + BottomLink(next));
    if (!stored) {
      EXPECT_FALSE(FileExists(rig.Out("prefix1.htm")));
    } else {
      const std::string file = ReadFile(rig.Out("prefix0.htm"));
      EXPECT_TRUE(EndsWith(file, BottomLink(c.link)));
      EXPECT_TRUE(c.body_is(ReceivedBody(rig.Out("prefix0.htm"), c.link)))
          << ReceivedBody(rig.Out("prefix0.htm"), c.link).substr(0, 200);
    }
    EXPECT_EQ(rig.view.LinksFollowed(), "2");
  }
}

struct ServiceFault {
  const char* sees;
  const char* mode;
  std::string database_timeout = "5";
  // The reason of each of the four failed attempts; empty when the result
  // page is read.
  std::string failure;
  // For a page that was read: the lines after its "Connected".
  std::function<Lines(const RunRig&)> after;
};

TEST(FaultMatrix, EveryMisbehavingServiceEndsTheRunInItsOwnWay) {
  constexpr std::size_t kAnswerBound = 1 << 20;
  const auto both_pages = [](const RunRig& rig) {
    return Concat(
        {rig.Stored(SimLink("ok.htm"), 0), rig.Stored(SimLink("second.htm"), 1), rig.Finished()});
  };
  const std::string too_large = "Answer larger than " + std::to_string(kAnswerBound) + " bytes";
  const ServiceFault cases[] = {
      {"a service that resets at once: four failures, 'Too many errors'", "close", "5",
       "Failed to get links: Connection reset by peer", nullptr},
      {"a service that never answers: four time-outs", "stall", "0.3",
       "Failed to get links: Operation timed out", nullptr},
      {"a service that answers one byte at a time: its links are fetched", "slow", "5", "",
       both_pages},
      {"a reset in the middle of the result page: four failures", "reset", "5",
       "Failed to get links: Connection reset by peer", nullptr},
      {"a result page that never ends: four failures at the answer bound", "endless", "5",
       "Failed to get links: " + too_large, nullptr},
      {"a header that never ends: four failures at the answer bound", "endless-header", "5",
       "Failed to get links: " + too_large, nullptr},
      {"NUL and 8-bit bytes: its links are fetched", "binary", "5", "", both_pages},
      {"CR-only line ends: its links are fetched", "cr", "5", "", both_pages},
      {"LF-only line ends: its links are fetched", "lf", "5", "", both_pages},
      {"a 2 GB result page: four failures at the answer bound", "huge", "5",
       "Failed to get links: " + too_large, nullptr},
      {"an empty answer: 'Nothing found'", "empty", "5", "",
       [](const RunRig&) {
         return Lines{"", "Query finished", "Nothing found"};
       }},
      {"a result page cut off in a link: the parse fails", "cut", "5", "",
       [](const RunRig&) {
         return Lines{"Internal error - parse algorithm failed", "Please contact Tervane", "",
                      "Query finished", "Nothing found"};
       }},
  };
  for (const ServiceFault& c : cases) {
    SCOPED_TRACE(c.sees);
    SmallWeb web;
    ASSERT_TRUE(web.ok());
    RunRig rig(web, /*service_on_simulator=*/true);
    const std::string term = "vok fault-" + std::string(c.mode);
    rig.view.fields.search_text = term;
    rig.view.fields.database_timeout_text = c.database_timeout;
    rig.transport.set_max_answer_bytes(kAnswerBound);
    rig.controller.RunSearch();

    Lines expected;
    if (c.failure.empty()) {
      expected = Concat({RunRig::ResultPage(), c.after(rig)});
    } else {
      for (int attempt = 0; attempt < 4; ++attempt)
        expected = Concat({expected, RunRig::ResultPage(), {c.failure}});
      expected = Concat({expected, {"", "", "Query finished", "Too many errors", "Nothing found"}});
    }
    EXPECT_EQ(rig.log.lines(), expected);
    const std::string header = HeaderBlock("Alta Vista", term, FakeClock::kDateTimeText);
    EXPECT_EQ(ReadFile(rig.Out("badlinks.htm")), header);
    if (c.failure.empty() && c.after(rig).size() > 5) {
      EXPECT_EQ(ReadFile(rig.Out("fetched.htm")), header + IndexEntry(0, SimLink("ok.htm")) +
                                                      IndexEntry(1, SimLink("second.htm")) +
                                                      "<BR><BR>\r\n");
    } else {
      EXPECT_EQ(ReadFile(rig.Out("fetched.htm")), header);
      EXPECT_FALSE(FileExists(rig.Out("prefix0.htm")));
    }
  }
}

}  // namespace
}  // namespace vok::testing
