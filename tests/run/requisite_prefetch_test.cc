// The requisites of a page fetched ahead of their turn, over scripted
// connections and timers whose time the test moves: how many it sets going,
// the answers held till their turn, and a Stop in the wait.
#include "run/requisite_prefetch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/web_address.h"
#include "platform/event_pump.h"
#include "support/manual_timers.h"
#include "support/recording_log.h"
#include "support/scripted_connection.h"

namespace vok::run {
namespace {

using testing::ManualTimers;
using testing::ScriptedConnections;

// Every wait runs the test's step, then what falls due now.
class StepPump : public platform::EventPump {
 public:
  explicit StepPump(ManualTimers& timers) : timers_(timers) {}
  void ProcessPendingEvents() override { timers_.Advance(0); }
  void WaitForEvents(int) override {
    ++waits;
    if (step) step();
    timers_.Advance(0);
  }
  void Interrupt() override { ++interrupts; }

  std::function<void()> step;
  int waits = 0;
  int interrupts = 0;

 private:
  ManualTimers& timers_;
};

struct Rig {
  Rig() : pool([this] { return connections.Make(); }, timers, timers, FetchLimits{3, 3, 5000}) {}

  // Answers the request for path with body.
  void Serve(const std::string& path, const std::string& body) {
    for (std::size_t i = 0; i < connections.size(); ++i) {
      const std::string& sent = connections.record(i).sent;
      if (connections.record(i).closed || !sent.ends_with("\r\n\r\n")) continue;
      if (sent.rfind("GET " + path + " ") == std::string::npos) continue;
      connections.at(i).Deliver(
          "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
      return;
    }
    ADD_FAILURE() << "no request for " << path;
  }
  // Accepts every connection still connecting.
  void AcceptAll() {
    for (std::size_t i = 0; i < connections.size(); ++i) {
      if (!connections.record(i).closed && connections.record(i).connection != nullptr &&
          !connections.at(i).Open())
        connections.at(i).Accept();
    }
  }
  // How many times path was asked for.
  int Asked(const std::string& path) {
    int asked = 0;
    for (std::size_t i = 0; i < connections.size(); ++i) {
      const std::string& sent = connections.record(i).sent;
      for (std::size_t at = sent.find("GET " + path + " "); at != std::string::npos;
           at = sent.find("GET " + path + " ", at + 1))
        ++asked;
    }
    return asked;
  }

  ManualTimers timers;
  ScriptedConnections connections;
  FetchPool pool;
  testing::RecordingLog log;
  StepPump pump{timers};
  RequisitePrefetch prefetch{pool, timers, timers, pump, log, PooledRequisite::Rules{0, 0, "", 100},
                             3};
  bool halted = false;
  std::function<bool()> halted_now = [this] { return halted; };
};

offline::LinkContext Context() {
  offline::LinkContext context;
  context.final_address = "http://a.test/p.htm";
  context.resolve = [](std::string_view base, std::string_view reference) {
    return net::ResolveReference(base, reference);
  };
  return context;
}

constexpr const char* kPage = "<img src=1.png><img src=2.png><img src=3.png><img src=4.png>";

TEST(RequisitePrefetch, AsksAheadWithinItsWindowAndHandsOutAnswersInPageOrder) {
  Rig rig;
  offline::SinglePage page(kPage, Context(), {});
  // The later ones answer first.
  rig.pump.step = [&] {
    rig.AcceptAll();
    EXPECT_EQ(rig.Asked("/4.png"), 0) << "more than the window set going";
    rig.Serve("/3.png", "3");
    rig.Serve("/2.png", "2");
    rig.Serve("/1.png", "1");
  };
  offline::FetchedRequisite first = rig.prefetch.Fetch(*page.Next(), page, rig.halted_now);
  EXPECT_TRUE(first.ok);
  EXPECT_EQ(first.bytes, "1");
  EXPECT_EQ(rig.pump.waits, 1);
  EXPECT_GE(rig.pump.interrupts, 1) << "the wait did not end with the answer";
  EXPECT_EQ(rig.prefetch.held(), 2u);

  // 2.png was in already: no wait, and 4.png joins the window.
  rig.pump.step = [&] {
    rig.AcceptAll();
    rig.Serve("/4.png", "4");
  };
  EXPECT_EQ(rig.prefetch.Fetch(*page.Next(), page, rig.halted_now).bytes, "2");
  EXPECT_EQ(rig.pump.waits, 1);
  EXPECT_EQ(rig.Asked("/4.png"), 1);
  EXPECT_EQ(rig.prefetch.Fetch(*page.Next(), page, rig.halted_now).bytes, "3");
  EXPECT_EQ(rig.prefetch.Fetch(*page.Next(), page, rig.halted_now).bytes, "4");
  EXPECT_FALSE(page.Next());
  EXPECT_EQ(rig.prefetch.held(), 0u);
  for (const char* path : {"/1.png", "/2.png", "/3.png", "/4.png"})
    EXPECT_EQ(rig.Asked(path), 1) << path;
}

TEST(RequisitePrefetch, AStopInTheWaitEndsItAndEverythingInFlight) {
  Rig rig;
  offline::SinglePage page(kPage, Context(), {});
  rig.pump.step = [&] {
    rig.AcceptAll();
    rig.Serve("/2.png", "2");
    rig.halted = true;
  };
  const offline::FetchedRequisite fetched = rig.prefetch.Fetch(*page.Next(), page, rig.halted_now);
  EXPECT_FALSE(fetched.ok);
  // Cut off before its answer came, as a cancelled transport tells it.
  EXPECT_EQ(fetched.reason, "Failed to get it: Operation cancelled");
  EXPECT_EQ(rig.pump.waits, 1);
  EXPECT_EQ(rig.prefetch.held(), 0u);
  EXPECT_TRUE(rig.pool.Idle());
  // The connections of those in flight went; the one that answered waits idle.
  EXPECT_EQ(rig.connections.open(), 1);
  // Nothing more goes out once halted.
  EXPECT_FALSE(rig.prefetch.Fetch(*page.Next(), page, rig.halted_now).ok);
  EXPECT_EQ(rig.Asked("/4.png"), 0);
  EXPECT_TRUE(rig.pool.Idle());
}

}  // namespace
}  // namespace vok::run
