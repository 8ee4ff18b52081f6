// Corpus pages as the client fetches them, and what is refused.
#include <gtest/gtest.h>

#include <string>

#include "exchange.h"
#include "running_simulator.h"
#include "simulator/request_router.h"

namespace vok::simulator::testing {
namespace {

TEST(SimulatorPages, EveryCorpusPageIsServedByteForByteThenClosed) {
  RunningSimulator sim;
  ASSERT_TRUE(sim.ok());
  ASSERT_EQ(sim.corpus().pages().size(), 9u);  // notes.txt is not a page
  for (const auto& [name, bytes] : FruitPages()) {
    if (name.ends_with(".txt")) continue;
    const Exchanged answer = Get(sim.port(), "/" + name);
    EXPECT_TRUE(answer.closed) << name;
    // The whole answer is compared, so one added header line would fail; with no length sent, the
    // close is what ends the body.
    EXPECT_EQ(answer.bytes, "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + bytes) << name;
  }
}

TEST(SimulatorPages, AnythingButAPageOrAQueryIsNotFound) {
  RunningSimulator sim;
  ASSERT_TRUE(sim.ok());
  // notes.txt lies in the corpus directory without being a page. The requests with /../, with POST
  // and without the leading slash all name apple1.htm, which exists, so their 404 comes from the
  // form of the request and not from a missing file.
  const std::string requests[] = {
      "GET /notes.txt HTTP/1.0\r\n\r\n",
      "GET /../apple1.htm HTTP/1.0\r\n\r\n",
      "GET /missing.htm HTTP/1.0\r\n\r\n",
      "GET / HTTP/1.0\r\n\r\n",
      "GET /fault/nosuch/apple1.htm HTTP/1.0\r\n\r\n",
      "POST /apple1.htm HTTP/1.0\r\n\r\n",
      "GET apple1.htm HTTP/1.0\r\n\r\n",
  };
  for (const std::string& request : requests) {
    const Exchanged answer = Exchange(sim.port(), request);
    EXPECT_TRUE(answer.closed) << request;
    EXPECT_TRUE(answer.bytes.starts_with("HTTP/1.0 404 Not Found\r\n")) << request;
  }
}

TEST(SimulatorPages, AnswersWithoutAHostHeaderAndLogsEachRequestLine) {
  RunningSimulator sim;
  ASSERT_TRUE(sim.ok());
  EXPECT_TRUE(Exchange(sim.port(), "GET /apple1.htm HTTP/1.0\r\n\r\n").closed);
  // A request with header lines, and one ended by LF LF, are read the same.
  EXPECT_TRUE(Exchange(sim.port(), "GET /apple2.htm HTTP/1.0\r\nHost: x\r\n\r\n").closed);
  EXPECT_TRUE(Exchange(sim.port(), "GET /apple3.htm HTTP/1.0\n\n").closed);
  // Order counts here, and the lines are kept without their line ends or the Host header.
  EXPECT_EQ(sim.request_lines(),
            (std::vector<std::string>{"GET /apple1.htm HTTP/1.0", "GET /apple2.htm HTTP/1.0",
                                      "GET /apple3.htm HTTP/1.0"}));
}

TEST(SimulatorPages, ARequestThatNeverEndsIsAnsweredBadRequest) {
  SimulatorOptions options;
  options.max_request_bytes = 1000;
  RunningSimulator sim(FruitPages(), options);
  ASSERT_TRUE(sim.ok());
  // 5005 bytes with no line end against a limit of 1000: the size alone has to end the reading.
  const Exchanged answer = Exchange(sim.port(), "GET /" + std::string(5000, 'a'));
  EXPECT_TRUE(answer.bytes.starts_with("HTTP/1.0 400 Bad Request\r\n"));
  ASSERT_EQ(sim.request_lines().size(), 1u);
  // The unfinished line is logged cut at the limit: "GET /" and 995 of the 5000 letters.
  EXPECT_EQ(sim.request_lines()[0].size(), 1000u);
}

TEST(SimulatorPages, ALargePageIsStreamedWhole) {
  std::string big;
  // The size is tested before each append, so the page ends at or just past 3,000,000 bytes. The
  // numbered lines differ, so a lost or swapped piece shows in the comparison.
  for (int i = 0; big.size() < 3'000'000; ++i) big += "<p>line " + std::to_string(i) + "</p>\n";
  RunningSimulator sim(PageFiles{{"big.htm", big}});
  ASSERT_TRUE(sim.ok());
  const Exchanged answer = Get(sim.port(), "/big.htm", 20000);
  EXPECT_TRUE(answer.closed);
  EXPECT_EQ(BodyOf(answer.bytes), big);
}

}  // namespace
}  // namespace vok::simulator::testing
