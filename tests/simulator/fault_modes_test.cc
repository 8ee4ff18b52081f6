// The simulator's fault modes as a client sees them, each bounded in time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exchange.h"
#include "running_simulator.h"
#include "services/database_table.h"
#include "simulator/fault_mode.h"

namespace vok::simulator::testing {
namespace {

// 44 bytes without the terminating NUL; answers that keep CR LF line ends are compared with it
// byte for byte.
constexpr char kHeader[] = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n";

std::string FaultPath(const std::string& mode) { return "/fault/" + mode + "/apple1.htm"; }

// Element 0 is apple1.htm, the page FaultPath asks for; the two must stay in step.
std::string ApplePage() { return FruitPages()[0].second; }

// Each test gets a fixture of its own, and with it a fresh simulator, so request_lines() holds
// only what that test sent.
class SimulatorFaults : public ::testing::Test {
 protected:
  static SimulatorOptions Options() {
    SimulatorOptions options;
    options.slow_ms = 1;
    options.huge_bytes = 3'000'000;
    return options;
  }
  RunningSimulator sim_{FruitPages(), Options()};
};

TEST_F(SimulatorFaults, CloseResetsAtOnceWithoutAByte) {
  ASSERT_TRUE(sim_.ok());
  const Exchanged answer = Get(sim_.port(), FaultPath("close"));
  EXPECT_TRUE(answer.reset);
  EXPECT_EQ(answer.bytes, "");
}

TEST_F(SimulatorFaults, StallNeverAnswersAndKeepsTheConnection) {
  ASSERT_TRUE(sim_.ok());
  const Exchanged answer = Get(sim_.port(), FaultPath("stall"), 300);
  EXPECT_TRUE(answer.timed_out);
  EXPECT_EQ(answer.bytes, "");
  // The request was read and recorded although nothing came back; a stall on accept, tested last,
  // records none.
  EXPECT_EQ(sim_.request_lines().size(), 1u);
}

TEST_F(SimulatorFaults, SlowSendsTheWholeAnswerByteByByte) {
  ASSERT_TRUE(sim_.ok());
  const Exchanged answer = Get(sim_.port(), FaultPath("slow"), 20000);
  EXPECT_TRUE(answer.closed);
  EXPECT_EQ(answer.bytes, kHeader + ApplePage());
  // Bytes that wait together in the socket come out in one recv, so the number of reads can be
  // lower than the number of bytes. A floor of 20 shows the trickle without asking for an exact
  // count.
  EXPECT_GT(answer.reads, 20);
}

TEST_F(SimulatorFaults, ResetSendsPartOfTheBodyThenResets) {
  ASSERT_TRUE(sim_.ok());
  const Exchanged answer = Get(sim_.port(), FaultPath("reset"));
  EXPECT_TRUE(answer.reset);
  EXPECT_FALSE(answer.closed);
  const std::string page = ApplePage();
  // Bytes received before the reset are kept. The half is rounded down: a page of 101 bytes would
  // give 50.
  EXPECT_EQ(answer.bytes, kHeader + page.substr(0, page.size() / 2));
}

TEST_F(SimulatorFaults, EndlessBodyGoesOnPastAnyBound) {
  ASSERT_TRUE(sim_.ok());
  // The bound lies above huge_bytes, 3,000,000, so a body of that size could not reach it.
  const Exchanged answer = Get(sim_.port(), FaultPath("endless"), 10000, 4'000'000);
  EXPECT_TRUE(answer.bound_reached);
  EXPECT_TRUE(answer.bytes.starts_with(kHeader + ApplePage()));
}

TEST_F(SimulatorFaults, EndlessHeaderNeverHasABlankLine) {
  ASSERT_TRUE(sim_.ok());
  const Exchanged answer = Get(sim_.port(), FaultPath("endless-header"), 10000, 1'000'000);
  EXPECT_TRUE(answer.bound_reached);
  EXPECT_TRUE(answer.bytes.starts_with("HTTP/1.0 200 OK\r\n"));
  EXPECT_EQ(answer.bytes.find("\r\n\r\n"), std::string::npos);
  // Bare line feeds are checked as well, because a lenient client takes two of them as the end of
  // the header.
  EXPECT_EQ(answer.bytes.find("\n\n"), std::string::npos);
}

TEST_F(SimulatorFaults, BinaryBodyHoldsEveryByteValue) {
  ASSERT_TRUE(sim_.ok());
  const Exchanged answer = Get(sim_.port(), FaultPath("binary"));
  EXPECT_TRUE(answer.closed);
  const std::string body = BodyOf(answer.bytes);
  // An int counter is needed to reach 256; the cast turns 200 into the same byte whether char is
  // signed or not. The zero byte is found too, as std::string goes by length.
  for (int b = 0; b < 256; ++b) {
    EXPECT_NE(body.find(static_cast<char>(b)), std::string::npos) << b;
  }
  EXPECT_TRUE(body.ends_with(ApplePage()));
}

TEST_F(SimulatorFaults, LineEndModesUseOneKindOfLineEnd) {
  ASSERT_TRUE(sim_.ok());
  const Exchanged cr = Get(sim_.port(), FaultPath("cr"));
  EXPECT_TRUE(cr.bytes.starts_with("HTTP/1.0 200 OK\rContent-Type: text/html\r\r<html>"));
  // Searches the whole answer, page included. BodyOf would not help here, since it looks for CR LF
  // CR LF.
  EXPECT_EQ(cr.bytes.find('\n'), std::string::npos);
  const Exchanged lf = Get(sim_.port(), FaultPath("lf"));
  EXPECT_TRUE(lf.bytes.starts_with("HTTP/1.0 200 OK\nContent-Type: text/html\n\n<html>"));
  EXPECT_EQ(lf.bytes.find('\r'), std::string::npos);
}

TEST_F(SimulatorFaults, HugeBodyIsStreamedToItsExactSize) {
  ASSERT_TRUE(sim_.ok());
  const Exchanged answer = Get(sim_.port(), FaultPath("huge"), 20000);
  EXPECT_TRUE(answer.closed);
  // 44 header bytes and 3,000,000 of body make 3,000,044; huge_bytes counts the body alone. Using
  // sizeof kHeader would count the NUL and be one too many.
  EXPECT_EQ(answer.bytes.size(), std::string(kHeader).size() + 3'000'000);
}

TEST_F(SimulatorFaults, EmptyClosesCleanlyWithoutAByte) {
  ASSERT_TRUE(sim_.ok());
  const Exchanged answer = Get(sim_.port(), FaultPath("empty"));
  EXPECT_TRUE(answer.closed);
  EXPECT_FALSE(answer.reset);
  EXPECT_EQ(answer.bytes, "");
}

TEST_F(SimulatorFaults, PagesNotInTheCorpusGetTheModesOwnPage) {
  ASSERT_TRUE(sim_.ok());
  const Exchanged answer = Get(sim_.port(), "/fault/lf/anything.htm");
  EXPECT_NE(answer.bytes.find("fault mode lf"), std::string::npos);
}

TEST_F(SimulatorFaults, CutResultPageFailsEveryExtractor) {
  ASSERT_TRUE(sim_.ok());
  for (const services::DatabaseEntry& entry : ClientTable()) {
    // The plus stands for a blank: apple has matches, cherry has none, and fault-cut picks the
    // mode.
    for (const std::string term : {"apple+fault-cut", "cherry+fault-cut"}) {
      const Exchanged answer =
          Exchange(sim_.port(), services::GetFirstQuery(entry, term, 0) + "\r\n\r\n");
      services::LinkList links;
      // A page without entries cut in half may leave nothing to fail on.
      if (term.starts_with("apple")) {
        EXPECT_FALSE(entry.extract_links(answer.bytes, &links)) << entry.name;
      }
      // The cut page ends in a clean close, so only its content can show the client that it is
      // incomplete.
      EXPECT_TRUE(answer.closed) << entry.name;
    }
  }
}

TEST_F(SimulatorFaults, ResultPagesTakeTheModeOfTheirTerm) {
  ASSERT_TRUE(sim_.ok());
  const services::DatabaseEntry& infoseek = *services::FindDatabase(ClientTable(), "Infoseek");
  const Exchanged slow = Exchange(
      sim_.port(), services::GetFirstQuery(infoseek, "apple+fault-slow", 0) + "\r\n\r\n", 20000);
  services::LinkList links;
  ASSERT_TRUE(infoseek.extract_links(slow.bytes, &links));
  // All seven apple pages fit on Infoseek's default page of 10, and the fault word adds no match.
  EXPECT_EQ(links.size(), 7u);
  EXPECT_GT(slow.reads, 20);

  const Exchanged reset =
      Exchange(sim_.port(), services::GetFirstQuery(infoseek, "apple+fault-reset", 0) + "\r\n\r\n");
  EXPECT_TRUE(reset.reset);
}

TEST_F(SimulatorFaults, TermFaultsListsOneLinkPerMode) {
  ASSERT_TRUE(sim_.ok());
  const services::DatabaseEntry& lycos = *services::FindDatabase(ClientTable(), "Lycos");
  std::vector<std::string> links;
  std::string line = services::GetFirstQuery(lycos, "faults", 0);
  // Five pages of 10 links hold at most 50, so with more than 49 modes the count below would fail
  // until this bound is raised.
  for (int page = 0; page < 5 && !line.empty(); ++page) {
    const Exchanged answer = Exchange(sim_.port(), line + "\r\n\r\n");
    services::LinkList page_links;
    ASSERT_TRUE(lycos.extract_links(answer.bytes, &page_links));
    links.insert(links.end(), page_links.begin(), page_links.end());
    const std::string next = lycos.find_next(answer.bytes, 0, "");
    line = next.empty() ? "" : "GET " + next + " HTTP/1.0";
  }
  ASSERT_EQ(links.size(), 1 + FaultModes().size());
  EXPECT_EQ(links[0], "http://refused.vok.test/fault/refuse/refuse.htm");
  for (std::size_t i = 0; i < FaultModes().size(); ++i) {
    const std::string name(FaultModes()[i].name);
    EXPECT_EQ(links[i + 1], "http://pages.vok.test/fault/" + name + "/" + name + ".htm");
  }
}

TEST(SimulatorAcceptFaults, CloseAndStallActBeforeAnyRequestIsRead) {
  SimulatorOptions close;
  close.accept_fault = FaultMode::kClose;
  RunningSimulator closing(FruitPages(), close);
  ASSERT_TRUE(closing.ok());
  const Exchanged closed = Get(closing.port(), "/apple1.htm");
  // The reset can come before or after the client's send. A send on a connection already torn down
  // may fail with EPIPE, which Exchange reports as error and not as reset.
  EXPECT_TRUE(closed.reset || closed.error);
  EXPECT_EQ(closed.bytes, "");

  SimulatorOptions stall;
  stall.accept_fault = FaultMode::kStall;
  RunningSimulator stalling(FruitPages(), stall);
  ASSERT_TRUE(stalling.ok());
  const Exchanged stalled = Get(stalling.port(), "/apple1.htm", 300);
  EXPECT_TRUE(stalled.timed_out);
  EXPECT_EQ(stalled.bytes, "");
  EXPECT_TRUE(stalling.request_lines().empty());
}

}  // namespace
}  // namespace vok::simulator::testing
