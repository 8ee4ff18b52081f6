/*
 * Checks that a ProgramCore built from NetworkSettings passes them on to what it owns. One test
 * makes a request through the core's blocking transport, the other takes the run environment from
 * RunOver and drives one of its asynchronous connections from an event loop. Both talk to a
 * loopback server whose port is put into the settings, and reach it by a made-up host name that
 * the overrides map to 127.0.0.1.
 */
#include "program/program_core.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/qt/fd_connection.h"
#include "support/event_rounds.h"
#include "support/fake_run_view.h"
#include "support/loopback_server.h"
#include "support/recording_log.h"

namespace vok::program {
namespace {

using testing::LoopbackServer;
using testing::Reply;

// Half a minute in milliseconds, an upper limit for waits that end much sooner when the loopback
// server answers.
constexpr int kLongMs = 30000;

TEST(ProgramCore, RunsOverTheSettingsPortOverridesBoundAndServices) {
  LoopbackServer server(Reply::Answer(std::string(100, 'a')));
  ASSERT_TRUE(server.Listening());
  settings::NetworkSettings settings;
  settings.port = server.port();
  settings.resolve = {{"service.test", "127.0.0.1"}};
  settings.services.lycos_host = "service.test";

  // The server answers with 100 bytes. A bound of 100 lets them all through, while at 99 the
  // receive fails and leaves the buffer empty instead of holding the first 99.
  for (const std::size_t bound : {std::size_t{100}, std::size_t{99}}) {
    settings.max_answer_bytes = bound;
    ProgramCore core(settings);
    const services::DatabaseEntry* lycos = services::FindDatabase(core.table, "Lycos");
    ASSERT_NE(lycos, nullptr);
    ASSERT_TRUE(core.transport.ConnectHost(lycos->query_host, kLongMs))
        << core.transport.LastError().text;
    ASSERT_TRUE(core.transport.SendRequest("GET / HTTP/1.0", kLongMs));
    vok::platform::AnswerBuffer answer;
    EXPECT_EQ(core.transport.ReceiveAll(kLongMs, &answer), bound == 100) << bound;
    EXPECT_EQ(answer.size(), bound == 100 ? 100u : 0u);
  }
}

// Records what a connection tells; asks for / once it stands.
struct Told : platform::ConnectionEvents {
  explicit Told(platform::AsyncConnection& connection) : connection(connection) {
    // The connection is given this object's address, so a Told must stay where it is while the
    // connection can still report events.
    connection.SetEvents(this);
  }
  void OnConnected() override { connection.Send("GET / HTTP/1.0\r\n\r\n"); }
  void OnData(std::string_view bytes) override { data.append(bytes); }
  // Either way of ending fills ended, which is what the test's wait looks for, so a failure stops
  // the wait at once and its text shows in the comparison with "closed".
  void OnClosed() override { ended = "closed"; }
  void OnFailed(const platform::ErrorRecord& error) override { ended = error.text; }
  platform::AsyncConnection& connection;
  std::string data;
  std::string ended;
};

// A run over the core fetches as many links at once as the settings say,
// over connections of the core's making that follow the settings' port and
// host overrides, with the core's timers.
TEST(ProgramCore, GivesTheRunTheConnectionCountsAConnectionMakerAndTimers) {
  LoopbackServer server(Reply::Answer("pooled"));
  ASSERT_TRUE(server.Listening());
  settings::NetworkSettings settings;
  settings.port = server.port();
  settings.resolve = {{"pages.test", "127.0.0.1"}};
  settings.connections = 6;
  settings.connections_per_host = 3;
  ProgramCore core(settings);
  testing::FakeRunView view;
  testing::RecordingLog log;
  output::PageCounter counter;
  const run::RunEnvironment environment = core.RunOver(view, log, counter);
  EXPECT_EQ(environment.parallel.connections, 6);
  EXPECT_EQ(environment.parallel.per_host, 3);
  // The run borrows the core's timers by pointer, so the core has to outlive the environment.
  EXPECT_EQ(environment.parallel.timers, &core.timers);
  ASSERT_TRUE(environment.parallel.make_connection);

  const std::unique_ptr<platform::AsyncConnection> connection =
      environment.parallel.make_connection();
  ASSERT_NE(dynamic_cast<platform::FdConnection*>(connection.get()), nullptr);
  EXPECT_EQ(connection->ConfiguredPort(), server.port());
  Told told(*connection);
  // kConfiguredPort stands for the port that the connection was made with, here the server's.
  connection->Connect("pages.test", platform::kConfiguredPort, false);
  testing::EventRounds rounds;
  // The connection reports through events, so nothing arrives in told until the rounds run.
  ASSERT_TRUE(rounds.RunUntil([&] { return !told.ended.empty(); }, kLongMs));
  EXPECT_EQ(told.ended, "closed");
  EXPECT_NE(told.data.find("pooled"), std::string::npos) << told.data;
  EXPECT_EQ(server.connections(), 1);

  // By default a run fetches one link at a time.
  const ProgramCore plain{settings::NetworkSettings{}};
  EXPECT_EQ(plain.parallel.connections, 1);
  EXPECT_EQ(plain.parallel.per_host, run::ParallelFetch::kDefaultPerHost);
}

}  // namespace
}  // namespace vok::program
