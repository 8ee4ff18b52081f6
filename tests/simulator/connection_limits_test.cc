// What the simulator keeps of clients that misbehave: a connection on which
// nothing moves is closed, and the number served at a time is bounded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "exchange.h"
#include "running_simulator.h"

namespace vok::simulator::testing {
namespace {

constexpr char kApple[] = "GET /apple1.htm HTTP/1.0\r\n\r\n";

SimulatorOptions Limits(int idle_ms, int max_connections) {
  SimulatorOptions options;
  options.idle_ms = idle_ms;
  options.max_connections = max_connections;
  return options;
}

TEST(SimulatorLimits, AConnectionOnWhichNothingMovesIsClosed) {
  RunningSimulator sim(FruitPages(), Limits(200, 256));
  ASSERT_TRUE(sim.ok());
  // Half a request, and an endless answer to a client that never reads
  // it: neither holds its connection past the idle time.
  HeldClient half(sim.port(), "GET /apple1.htm HTT");
  HeldClient not_reading(sim.port(), "GET /fault/endless/apple1.htm HTTP/1.0\r\n\r\n", 4096);
  ASSERT_TRUE(half.connected() && not_reading.connected());
  RunEvents(1000);
  EXPECT_TRUE(half.EndedWithin(5000));
  EXPECT_TRUE(not_reading.EndedWithin(5000));
  EXPECT_EQ(half.ReadNow(), "");
  // A client that keeps things moving is served as before.
  EXPECT_EQ(BodyOf(Get(sim.port(), "/apple1.htm").bytes), FruitPages()[0].second);
}

TEST(SimulatorLimits, ClientsBeyondTheLimitWaitUntilAConnectionEnds) {
  RunningSimulator sim(FruitPages(), Limits(0, 2));
  ASSERT_TRUE(sim.ok());
  std::vector<std::string> notices;
  sim.server().SetNoticeObserver([&](const std::string& n) { notices.push_back(n); });
  auto first = std::make_unique<HeldClient>(sim.port(), "GET /apple1.htm HTT");
  HeldClient second(sim.port(), "GET /apple2.htm HTT");
  HeldClient waiting(sim.port(), kApple);
  RunEvents(300);
  EXPECT_EQ(waiting.ReadNow(), "");
  EXPECT_EQ(notices,
            std::vector<std::string>{
                "connection limit of 2 reached: new clients wait until a connection ends"});

  first.reset();
  ASSERT_TRUE(waiting.EndedWithin(5000)) << ::testing::PrintToString(notices) << waiting.ReadNow();
  EXPECT_EQ(BodyOf(waiting.ReadNow()), FruitPages()[0].second);
  ASSERT_GE(notices.size(), 3u);
  EXPECT_EQ(notices[1], "taking new clients again with 1 open");
  // The answered client ended too: the limit was reached again in between.
  EXPECT_EQ(notices[2], notices[0]);
  EXPECT_EQ(second.ReadNow(), "");
}

}  // namespace
}  // namespace vok::simulator::testing
