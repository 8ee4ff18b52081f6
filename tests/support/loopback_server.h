#pragma once

// An in-process TCP server on a loopback address for tests that need a real
// peer: a search service, a linked page, a host that stalls or drips.
//
// It runs on the test's own thread. It makes progress only while that thread
// runs its event loop, which the code under test does during every network
// wait (a nested QEventLoop); a test that waits on the server directly uses
// QTRY_* or LoopbackServer::WaitUntil.
//
// For every accepted connection the server reads bytes until the first
// CR LF CR LF (the end of an HTTP/1.0 request without header lines), records
// the request, asks the handler what to do and does it:
//
//   vok::testing::LoopbackServer server([](const std::string& request) {
//     if (LoopbackServer::PathOf(request) == "/a.htm")
//       return Reply::Answer(HttpAnswer("<html>a</html>"));
//     return Reply::Answer(HttpAnswer("no such page", "404 Not Found"));
//   });
//   ASSERT_TRUE(server.Listening());
//   ... connect to 127.0.0.1:server.port() ...
//   EXPECT_EQ(server.RequestLines(), (std::vector<std::string>{"GET /a.htm HTTP/1.0"}));
//
// SetAcceptReply() makes the server act as soon as a connection is accepted,
// without waiting for a request (close at once, stall without reading).
//
// ServeTls() makes it a TLS server from the next connection on: the
// handshake comes first, then everything above happens inside the
// encrypted stream (TestCertificates has certificates for it).
//
// Every server is bounded in time: when its deadline passes it stops
// listening, aborts every connection and sets deadline_passed(), so a test
// that goes wrong ends instead of hanging. Nothing here leaves the machine:
// the listening address must lie in 127.0.0.0/8.

#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>
#include <QTimer>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTcpSocket;

namespace vok::platform {
class TlsListener;
}

namespace vok::testing {

// What the server does with one connection.
struct Reply {
  enum class Kind {
    kAnswer,   // send bytes (then close, unless close_after is false)
    kClose,    // close at once without sending anything
    kStall,    // keep the connection open and never send
    kDrip,     // send bytes chunk_bytes at a time, one chunk every interval_ms, then close
    kEndless,  // send bytes, then filler ('x') without end until the peer closes
    kReset,    // send bytes, then after interval_ms reset the connection (RST)
    kCut,      // send bytes, then end the TCP stream without TLS's close_notify
  };

  Kind kind = Kind::kAnswer;
  std::string bytes;
  std::size_t chunk_bytes = 0;
  int interval_ms = 0;
  bool close_after = true;

  static Reply Answer(std::string bytes);
  // Sends bytes and then keeps the connection open without another byte.
  static Reply AnswerAndHold(std::string bytes);
  static Reply Close();
  static Reply Stall();
  static Reply Drip(std::string bytes, std::size_t chunk_bytes, int interval_ms);
  static Reply Endless(std::string head);
  // Sends bytes, waits delay_ms (so the peer can read them first) and resets
  // the connection instead of closing it.
  static Reply Reset(std::string bytes, int delay_ms);
  // Sends bytes (at most what the socket's buffer holds) and ends the TCP
  // stream at once, without the close_notify that ends a TLS connection in
  // order; over plain TCP the same as Answer.
  static Reply Cut(std::string bytes);
};

// n bytes that run through every byte value, for answers that must arrive
// byte for byte.
std::string AllByteValues(std::size_t n);

// "HTTP/1.0 <status>" CR LF "Content-Type: text/html" CR LF CR LF, then body.
std::string HttpAnswer(const std::string& body, const std::string& status = "200 OK");

class LoopbackServer : public QObject {
  Q_OBJECT

 public:
  // Called once per connection with the request: the bytes received up to
  // and including the first CR LF CR LF.
  using Handler = std::function<Reply(const std::string& request)>;

  static constexpr int kDefaultDeadlineMs = 20000;

  // Listens on address (127.0.0.1 by default) at a free port. Check
  // Listening() before use.
  explicit LoopbackServer(Handler handler, int deadline_ms = kDefaultDeadlineMs,
                          const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
  // A server that gives every connection the same reply.
  explicit LoopbackServer(const Reply& reply, int deadline_ms = kDefaultDeadlineMs,
                          const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
  ~LoopbackServer() override;

  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  bool Listening() const;
  int port() const { return port_; }
  // The listening address as text, e.g. "127.0.0.1".
  std::string address() const;

  void SetHandler(Handler handler);
  // Serves every following connection over TLS with configuration (a
  // certificate and its key), or again in plain text.
  void ServeTls(const QSslConfiguration& configuration);
  void ServePlain();
  // Connections whose TLS handshake failed (the peer refused the
  // certificate, or spoke no TLS).
  int failed_handshakes() const { return failed_handshakes_; }
  // When set, every newly accepted connection gets this reply at once, before
  // any request is read; nothing is recorded for it but received bytes.
  void SetAcceptReply(std::optional<Reply> reply);

  // Stops listening and aborts every open connection.
  void Stop();

  // Connections accepted so far.
  int connections() const { return static_cast<int>(records_.size()); }
  // The requests received, in the order they were completed, each up to and
  // including its first CR LF CR LF.
  const std::vector<std::string>& requests() const { return requests_; }
  // The request line (the bytes before the first CR LF) of each request.
  std::vector<std::string> RequestLines() const;
  // Every byte received on connection i (0 = first accepted), also after its
  // request, until it closed.
  const std::string& received(int i) const;
  // Connections the peer has closed or the server has finished with.
  int closed_connections() const { return closed_; }
  bool deadline_passed() const { return deadline_passed_; }

  // The path of "GET <path> HTTP/1.0": the bytes between the first blank and
  // the last blank of the request line; empty when there are not two blanks.
  static std::string PathOf(const std::string& request);

  // Runs the event loop until condition() holds or max_ms has passed; returns
  // condition().
  static bool WaitUntil(const std::function<bool()>& condition, int max_ms = 5000);

  // A loopback port on which nothing listens (bound a moment ago and
  // released), so a connect to it is refused.
  static int ClosedPort(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));

 private:
  struct Connection;

  void OnNewConnection();
  void OnReadyRead(Connection* c);
  void Start(Connection* c, const Reply& reply);
  void SendNextChunk(Connection* c);
  static void ResetNow(Connection* c);
  void Finish(Connection* c);

  Handler handler_;
  std::optional<Reply> accept_reply_;
  platform::TlsListener* server_ = nullptr;
  int failed_handshakes_ = 0;
  QTimer deadline_;
  int port_ = 0;
  bool deadline_passed_ = false;
  int closed_ = 0;
  std::vector<std::string> requests_;
  std::vector<std::unique_ptr<Connection>> records_;
};

// A loopback listener that never accepts and whose accept queue is full, so
// that a further connect to it stays pending (the system drops its
// handshake) until it is cancelled or times out: the stand-in for a host
// that does not answer, without leaving the machine.
class FullBacklogListener {
 public:
  FullBacklogListener();
  ~FullBacklogListener();

  FullBacklogListener(const FullBacklogListener&) = delete;
  FullBacklogListener& operator=(const FullBacklogListener&) = delete;

  // 0 when the listener could not be set up.
  int port() const { return port_; }

 private:
  int listener_ = -1;
  std::vector<int> fillers_;  // connections that fill the queue
  int port_ = 0;
};

}  // namespace vok::testing
