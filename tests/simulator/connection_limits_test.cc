// What the simulator keeps of clients that misbehave: a connection on which
// nothing moves is closed, and the number served at a time is bounded, in
// all and per client address, without a new client ever waiting for room.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "exchange.h"
#include "running_simulator.h"
#include "support/loopback_server.h"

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

// Opens count clients from the address from, each with half a request, and
// lets the server take each batch before the next, so that the system's
// queue of clients not yet taken never overflows.
std::vector<std::unique_ptr<HeldClient>> IdleClients(RunningSimulator& sim, int count,
                                                     const std::string& from = "") {
  const int accepted_before = sim.server().accepted();
  std::vector<std::unique_ptr<HeldClient>> clients;
  while (static_cast<int>(clients.size()) < count) {
    clients.push_back(std::make_unique<HeldClient>(sim.port(), "GET /apple1.htm HTT", 0, from));
    if (!clients.back()->connected()) break;
    const int opened = static_cast<int>(clients.size());
    // A server that leaves clients in the queue ends the flood early.
    if ((opened % 32 == 0 || opened == count) &&
        !vok::testing::LoopbackServer::WaitUntil(
            [&] { return sim.server().accepted() >= accepted_before + opened; }, 5000))
      break;
  }
  return clients;
}

// At the bound, a new client takes the place of the connection on which
// nothing has moved for longest: that one is reset, the others stay, and
// the new one is served at once.
TEST(SimulatorLimits, ANewClientTakesThePlaceOfTheLongestIdleConnection) {
  SimulatorOptions options = Limits(0, 4);
  options.max_connections_per_client = 0;
  RunningSimulator sim(FruitPages(), options);
  ASSERT_TRUE(sim.ok());
  std::vector<std::string> notices;
  sim.server().SetNoticeObserver([&](const std::string& n) { notices.push_back(n); });
  auto idle = IdleClients(sim, 4);
  ASSERT_EQ(sim.server().accepted(), 4);
  // The first one moves again: the second is now the longest idle.
  ASSERT_TRUE(idle[0]->Send("P"));
  RunEvents(50);

  HeldClient newcomer(sim.port(), kApple);
  ASSERT_TRUE(newcomer.EndedWithin(5000));
  EXPECT_EQ(BodyOf(newcomer.ReadNow()), FruitPages()[0].second);
  EXPECT_TRUE(idle[1]->EndedWithin(5000));
  for (const int kept : {0, 2, 3}) EXPECT_FALSE(idle[kept]->EndedWithin(0)) << kept;
  EXPECT_EQ(notices, std::vector<std::string>{"connection limit of 4 reached: new clients take "
                                              "the place of idle connections"});
  // The first one's request, finished, is answered as ever.
  ASSERT_TRUE(idle[0]->Send("/1.0\r\n\r\n"));
  ASSERT_TRUE(idle[0]->EndedWithin(5000));
  EXPECT_EQ(BodyOf(idle[0]->ReadNow()), FruitPages()[0].second);
}

// Two thousand idle connections from one address recycle that address's
// own connections: a client from another address keeps its connection,
// however long it has been idle, and new clients from either are served
// at once.
constexpr char kFloodAddress[] = "127.0.0.61";

TEST(SimulatorLimits, AFloodOfIdleConnectionsShutsNoClientOut) {
  RunningSimulator sim(FruitPages(), Limits(0, 256));
  ASSERT_TRUE(sim.ok());
  std::vector<std::string> notices;
  sim.server().SetNoticeObserver([&](const std::string& n) { notices.push_back(n); });
  HeldClient other(sim.port(), "GET /apple2.htm HTT", 0, "127.0.0.2");
  ASSERT_TRUE(other.connected());
  vok::testing::LoopbackServer::WaitUntil([&] { return sim.server().accepted() == 1; }, 5000);

  // The flood comes from an address that no test server listens on: its two
  // thousand ports, taken on an address of the tests' small web, could be
  // the port that web's servers of a test running beside this one take.
  const auto flood = IdleClients(sim, 2000, kFloodAddress);
  ASSERT_EQ(flood.size(), 2000u);
  EXPECT_EQ(sim.server().accepted(), 2001);
  EXPECT_LE(sim.server().open_connections(), 1 + 64);
  EXPECT_EQ(notices, std::vector<std::string>{"connection limit of 64 per client reached by "
                                              "127.0.0.61: its new connections take the place "
                                              "of its idle ones"});

  const Exchanged fresh = Get(sim.port(), "/apple1.htm", 5000);
  EXPECT_TRUE(fresh.closed);
  EXPECT_EQ(BodyOf(fresh.bytes), FruitPages()[0].second);
  HeldClient from_flood(sim.port(), kApple, 0, kFloodAddress);
  ASSERT_TRUE(from_flood.EndedWithin(5000));
  EXPECT_EQ(BodyOf(from_flood.ReadNow()), FruitPages()[0].second);

  ASSERT_TRUE(other.Send("P/1.0\r\n\r\n"));
  ASSERT_TRUE(other.EndedWithin(5000));
  EXPECT_EQ(BodyOf(other.ReadNow()), FruitPages()[1].second);
}

}  // namespace
}  // namespace vok::simulator::testing
