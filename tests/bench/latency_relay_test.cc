// The benchmarks' latency relay: it adds at least its round trip to a
// connection and to each exchange, and carries every byte as it is.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <string>
#include <vector>

#include "support/loopback_server.h"

namespace {

using vok::testing::LoopbackServer;

constexpr int kDelayMs = 150;

// A server on 127.0.0.1 that sends every byte back on the connection it
// came from; with close_after, it closes a connection once it has sent that
// many bytes back.
class EchoServer {
 public:
  explicit EchoServer(qint64 close_after = 0) {
    server_.listen(QHostAddress(QHostAddress::LocalHost));
    QObject::connect(&server_, &QTcpServer::newConnection, [this, close_after] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        auto sent = std::make_shared<qint64>(0);
        QObject::connect(socket, &QTcpSocket::readyRead, [socket, sent, close_after] {
          *sent += socket->write(socket->readAll());
          if (close_after > 0 && *sent >= close_after) socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::readChannelFinished, [this] { ++peer_closes_; });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        ++connections_;
      }
    });
  }
  int port() const { return server_.serverPort(); }
  int connections() const { return connections_; }
  // Connections whose peer has closed its side.
  int peer_closes() const { return peer_closes_; }

 private:
  QTcpServer server_;
  int connections_ = 0;
  int peer_closes_ = 0;
};

// The relay in a process of its own, bounded by its lifetime.
class Relay {
 public:
  explicit Relay(const QStringList& arguments) {
    process_.setProgram(QStringLiteral(VOK_LATENCY_RELAY));
    process_.setArguments(arguments);
    process_.start();
  }
  ~Relay() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      LoopbackServer::WaitUntil([this] { return process_.state() == QProcess::NotRunning; });
    }
  }
  // The port from its first line; 0 when none came.
  int Port() {
    if (!LoopbackServer::WaitUntil([this] { return process_.canReadLine(); })) return 0;
    const QByteArray line = process_.readLine().trimmed();
    if (!line.startsWith("port ")) return 0;
    return line.mid(5).toInt();
  }
  bool Ended(int max_ms) {
    return LoopbackServer::WaitUntil([this] { return process_.state() == QProcess::NotRunning; },
                                     max_ms);
  }
  QProcess& process() { return process_; }

 private:
  QProcess process_;
};

QStringList Arguments(int target, int seconds) {
  return {QStringLiteral("--target"), QString::number(target),     QStringLiteral("--delay"),
          QString::number(kDelayMs),  QStringLiteral("--seconds"), QString::number(seconds)};
}

// Sends bytes on socket and waits until as many have come back; the
// milliseconds it took, or -1 when they did not all come.
qint64 Exchange(QTcpSocket& socket, const QByteArray& bytes, QByteArray* received) {
  QElapsedTimer timer;
  timer.start();
  const qsizetype wanted = received->size() + bytes.size();
  socket.write(bytes);
  const bool all = LoopbackServer::WaitUntil(
      [&] {
        received->append(socket.readAll());
        return received->size() >= wanted;
      },
      20000);
  return all ? timer.elapsed() : -1;
}

TEST(LatencyRelay, AddsItsRoundTripToTheConnectionAndToEveryExchange) {
  EchoServer echo;
  Relay relay(Arguments(echo.port(), 30));
  const int port = relay.Port();
  ASSERT_GT(port, 0);

  QTcpSocket socket;
  QElapsedTimer timer;
  timer.start();
  socket.connectToHost(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(port));
  QByteArray received;
  // The handshake's round trip, then the exchange's.
  ASSERT_GE(Exchange(socket, "first", &received), 0);
  EXPECT_GE(timer.elapsed(), 2 * kDelayMs);
  // A later exchange on the same connection: one round trip.
  const qint64 second = Exchange(socket, "second", &received);
  ASSERT_GE(second, 0);
  EXPECT_GE(second, kDelayMs);
  EXPECT_EQ(received, "firstsecond");
  EXPECT_EQ(echo.connections(), 1);
}

TEST(LatencyRelay, CarriesEveryByteBothWaysAndEitherSidesClose) {
  const std::string all = vok::testing::AllByteValues(4 << 20);
  const QByteArray bytes(all.data(), static_cast<qsizetype>(all.size()));
  EchoServer echo(bytes.size());
  Relay relay(Arguments(echo.port(), 30));
  const int port = relay.Port();
  ASSERT_GT(port, 0);

  // The server closes once it has sent everything back.
  QTcpSocket socket;
  bool closed = false;
  QObject::connect(&socket, &QTcpSocket::readChannelFinished, [&] { closed = true; });
  socket.connectToHost(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(port));
  QByteArray received;
  ASSERT_GE(Exchange(socket, bytes, &received), 0);
  EXPECT_TRUE(received == bytes);
  EXPECT_TRUE(LoopbackServer::WaitUntil([&] { return closed; }, 10000));

  // The client closes first.
  QTcpSocket second;
  second.connectToHost(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(port));
  QByteArray echoed;
  ASSERT_GE(Exchange(second, "x", &echoed), 0);
  const int before = echo.peer_closes();
  second.disconnectFromHost();
  EXPECT_TRUE(LoopbackServer::WaitUntil([&] { return echo.peer_closes() > before; }, 10000));
}

TEST(LatencyRelay, RefusesAddressesOffLoopbackAndEndsAfterItsLifetime) {
  for (const QStringList& hosts :
       {QStringList{QStringLiteral("--target-host"), QStringLiteral("10.0.0.1")},
        QStringList{QStringLiteral("--listen-host"), QStringLiteral("0.0.0.0")},
        QStringList{QStringLiteral("--target-host"), QStringLiteral("localhost")}}) {
    Relay relay(Arguments(80, 30) + hosts);
    ASSERT_TRUE(relay.Ended(10000)) << hosts.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(relay.process().exitCode(), 2);
    EXPECT_TRUE(relay.process().readAllStandardError().contains("127.0.0.0/8"));
  }
  EchoServer echo;
  Relay relay(Arguments(echo.port(), 1) +
              QStringList{QStringLiteral("--listen-host"), QStringLiteral("127.0.0.2")});
  ASSERT_GT(relay.Port(), 0);
  ASSERT_TRUE(relay.Ended(10000));
  EXPECT_EQ(relay.process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(relay.process().exitCode(), 0);
}

}  // namespace
