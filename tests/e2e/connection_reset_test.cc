// A server that resets the connection after part of its answer, against one
// that closes it in order: the socket reads the part in both cases, and only
// the orderly close counts as the end of the answer.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <string>

#include "platform/qt/fd_socket.h"
#include "run/transport.h"
#include "support/loopback_server.h"

namespace vok::platform {
namespace {

using testing::LoopbackServer;

// Answers "partial" to the first request, then ends the connection a moment
// later, by a reset or in order. Stops by itself after ten seconds.
class EndingServer {
 public:
  explicit EndingServer(bool reset) : reset_(reset) {
    server_.listen(QHostAddress(QHostAddress::LocalHost), 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      peer_.reset(server_.nextPendingConnection());
      QObject::connect(peer_.get(), &QTcpSocket::readyRead, peer_.get(), [this] {
        request_ += peer_->readAll().toStdString();
        if (request_.find("\r\n\r\n") == std::string::npos || answered_) return;
        answered_ = true;
        peer_->write("partial");
        // Late enough for the bytes to have been read before the end comes.
        QTimer::singleShot(100, peer_.get(), [this] { End(); });
      });
    });
    QTimer::singleShot(10000, &server_, [this] { server_.close(); });
  }
  int port() const { return server_.serverPort(); }

 private:
  void End() {
    if (reset_) {
      // A zero linger time makes the close a reset.
      const linger no_linger{1, 0};
      ::setsockopt(static_cast<int>(peer_->socketDescriptor()), SOL_SOCKET, SO_LINGER, &no_linger,
                   sizeof no_linger);
      peer_->abort();
    } else {
      peer_->disconnectFromHost();
    }
  }

  bool reset_;
  bool answered_ = false;
  std::string request_;
  QTcpServer server_;
  std::unique_ptr<QTcpSocket> peer_;
};

TEST(ConnectionReset, AResetAfterPartOfTheAnswerFailsWhereAnOrderlyCloseEndsIt) {
  for (const bool reset : {true, false}) {
    SCOPED_TRACE(reset ? "reset" : "orderly close");
    EndingServer server(reset);
    ASSERT_NE(server.port(), 0);
    FdSocket socket(SocketOptions{server.port(), {}});
    run::Transport transport(socket);
    ASSERT_TRUE(transport.ConnectHost("127.0.0.1", 5000)) << transport.LastError().text;
    ASSERT_TRUE(transport.SendRequest("GET / HTTP/1.0", 5000));
    vok::platform::AnswerBuffer answer;
    const bool whole = transport.ReceiveAll(5000, &answer);
    if (reset) {
      EXPECT_FALSE(whole);
      EXPECT_EQ(transport.LastError().text, "Connection reset by peer");
      EXPECT_EQ(answer.view(), "");  // the part is dropped with the failed answer
    } else {
      EXPECT_TRUE(whole) << transport.LastError().text;
      EXPECT_EQ(answer.view(), "partial");
    }
    transport.CloseConnection();
    EXPECT_FALSE(socket.Connected());
  }
}

}  // namespace
}  // namespace vok::platform
