// The test server's own promises, which the end-to-end tests rely on.
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <QTcpSocket>

namespace vok::testing {
namespace {

// A plain client: sends request, then collects everything until the server
// closes (or max_ms passes).
std::string Exchange(const LoopbackServer& server, const std::string& request, int max_ms = 5000) {
  QTcpSocket client;
  std::string answer;
  bool closed = false;
  // The handlers are connected before the connection starts, so no data and no close can be
  // missed. They run while WaitUntil below is waiting.
  QObject::connect(&client, &QTcpSocket::readyRead, [&] {
    const QByteArray data = client.readAll();
    answer.append(data.constData(), static_cast<std::size_t>(data.size()));
  });
  QObject::connect(&client, &QTcpSocket::disconnected, [&] { closed = true; });
  client.connectToHost(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(server.port()));
  // The connection may not stand yet; Qt keeps the bytes and sends them once it does.
  client.write(request.data(), static_cast<qint64>(request.size()));
  // The result is not looked at: after max_ms the caller gets whatever has arrived so far.
  LoopbackServer::WaitUntil([&] { return closed; }, max_ms);
  return answer;
}

TEST(LoopbackServer, ServesByPathAndRecordsEachRequest) {
  LoopbackServer server([](const std::string& request) {
    const std::string path = LoopbackServer::PathOf(request);
    if (path == "/a.htm") return Reply::Answer(HttpAnswer("page a"));
    return Reply::Answer(HttpAnswer("", "404 Not Found"));
  });
  ASSERT_TRUE(server.Listening());
  EXPECT_EQ(server.address(), "127.0.0.1");

  EXPECT_EQ(Exchange(server, "GET /a.htm HTTP/1.0\r\n\r\n"), HttpAnswer("page a"));
  // The target holds a space itself, so the path has to reach up to the space before the HTTP
  // version, as the PathOf check below shows.
  EXPECT_EQ(Exchange(server, "GET /b?q=x y HTTP/1.0\r\n\r\n"),
            "HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n");
  EXPECT_EQ(server.RequestLines(),
            (std::vector<std::string>{"GET /a.htm HTTP/1.0", "GET /b?q=x y HTTP/1.0"}));
  EXPECT_EQ(server.requests().at(0), "GET /a.htm HTTP/1.0\r\n\r\n");
  EXPECT_EQ(server.connections(), 2);
  EXPECT_EQ(LoopbackServer::PathOf("GET /b?q=x y HTTP/1.0\r\n\r\n"), "/b?q=x y");
  EXPECT_EQ(LoopbackServer::PathOf("nonsense\r\n\r\n"), "");
}

TEST(LoopbackServer, DripsTheWholeAnswerAndStopsAtItsDeadline) {
  // The answer comes in pieces, and Exchange must put them together in order.
  LoopbackServer dripping(Reply::Drip("0123456789", 3, 10));
  EXPECT_EQ(Exchange(dripping, "GET / HTTP/1.0\r\n\r\n"), "0123456789");

  // Exchange waits up to 5000 ms by default and would return an empty text in either case;
  // deadline_passed() is what shows that the server ended the exchange.
  LoopbackServer stalling(Reply::Stall(), 200);
  EXPECT_EQ(Exchange(stalling, "GET / HTTP/1.0\r\n\r\n"), "");
  EXPECT_TRUE(stalling.deadline_passed());
  EXPECT_FALSE(stalling.Listening());
}

TEST(LoopbackServer, AcceptReplyActsWithoutARequest) {
  // Requests are set to stall, so "at once" can only come from the accept reply.
  LoopbackServer server(Reply::Stall());
  server.SetAcceptReply(Reply::Answer("at once"));
  // The client sends no bytes at all, hence the empty list of requests.
  EXPECT_EQ(Exchange(server, ""), "at once");
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace vok::testing
