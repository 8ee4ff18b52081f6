// Times the transport over the programs' socket (FdSocket, over the
// system's sockets) against a server in the same process on 127.0.0.1:
// many short exchanges (connect, send the request line, read the answer
// until the server closes), then a few large answers. Prints the cost per
// exchange and the throughput; asserts nothing.
#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/qt/fd_socket.h"
#include "run/transport.h"

namespace {

// Answers every request with the same bytes and closes.
class FixedAnswerServer {
 public:
  FixedAnswerServer() {
    server_.listen(QHostAddress(QHostAddress::LocalHost), 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          if (!socket->readAll().contains("\r\n\r\n")) return;
          socket->write(answer_);
          socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  int port() const { return server_.serverPort(); }
  void set_answer(std::size_t bytes) { answer_ = QByteArray(static_cast<qsizetype>(bytes), 'a'); }

 private:
  QTcpServer server_;
  QByteArray answer_;
};

double Exchanges(vok::run::Transport& transport, int count, std::size_t expected) {
  const auto start = std::chrono::steady_clock::now();
  vok::platform::AnswerBuffer answer;
  for (int i = 0; i < count; ++i) {
    if (!transport.ConnectHost("127.0.0.1", 10000) ||
        !transport.SendRequest("GET /page.htm HTTP/1.0", 10000) ||
        !transport.ReceiveAll(10000, &answer) || answer.size() != expected) {
      std::printf("exchange %d failed: %s\n", i, transport.LastError().text.c_str());
      return -1;
    }
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool Measure(const char* name, FixedAnswerServer& server, vok::platform::Socket& socket) {
  vok::run::Transport transport(socket);

  constexpr int kShort = 2000;
  constexpr std::size_t kShortBytes = 2048;
  server.set_answer(kShortBytes);
  const double short_s = Exchanges(transport, kShort, kShortBytes);
  if (short_s < 0) return false;
  std::printf("%s: %d exchanges of %zu bytes: %.1f us each\n", name, kShort, kShortBytes,
              short_s * 1e6 / kShort);

  constexpr int kLarge = 10;
  constexpr std::size_t kLargeBytes = 16u * 1024u * 1024u;
  server.set_answer(kLargeBytes);
  const double large_s = Exchanges(transport, kLarge, kLargeBytes);
  if (large_s < 0) return false;
  std::printf("%s: %d answers of %zu MiB: %.0f MiB/s\n", name, kLarge, kLargeBytes >> 20,
              kLarge * static_cast<double>(kLargeBytes >> 20) / large_s);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  FixedAnswerServer server;
  const vok::platform::SocketOptions options{server.port(), {}, {}};
  vok::platform::FdSocket socket(options);
  return Measure("FdSocket", server, socket) ? 0 : 1;
}
