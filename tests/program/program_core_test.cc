#include "program/program_core.h"

#include <gtest/gtest.h>

#include <string>

#include "support/loopback_server.h"

namespace vok::program {
namespace {

using testing::LoopbackServer;
using testing::Reply;

constexpr int kLongMs = 30000;

TEST(ProgramCore, RunsOverTheSettingsPortOverridesBoundAndServices) {
  LoopbackServer server(Reply::Answer(std::string(100, 'a')));
  ASSERT_TRUE(server.Listening());
  settings::NetworkSettings settings;
  settings.port = server.port();
  settings.resolve = {{"service.test", "127.0.0.1"}};
  settings.services.lycos_host = "service.test";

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

}  // namespace
}  // namespace vok::program
