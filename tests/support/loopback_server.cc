/*
 * Plays a scripted peer: every accepted connection gets a record, its bytes are gathered until the
 * request ends, and the handler's Reply is then carried out by Start. Replies that take time go on
 * through SendNextChunk, driven by the drip timer or by bytesWritten. Records stay in records_
 * until the server is destroyed, so the raw Connection pointers in the signal handlers stay valid
 * and tests can read received bytes after a close. FullBacklogListener stands apart and works on
 * plain system sockets without the event loop.
 */
#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

#include "platform/qt/tls_listener.h"

namespace vok::testing {
namespace {

constexpr char kEndOfRequest[] = "\r\n\r\n";
// Endless bodies are written in chunks of this size, topped up only while
// less than one chunk is waiting, so a peer that stops reading costs bounded
// memory.
constexpr std::size_t kFillerChunk = 64 * 1024;

QByteArray Bytes(const std::string& s) {
  return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

// request_done says that a whole request was recorded, started that a reply is under way. An
// accept reply sets only started, so what the peer sends then is kept in received but never
// becomes a request.
struct LoopbackServer::Connection {
  QPointer<QTcpSocket> socket;
  std::string received;
  bool request_done = false;
  bool started = false;
  Reply reply;
  std::size_t sent = 0;  // bytes of reply.bytes written so far (drip)
  QTimer drip;
};

Reply Reply::Answer(std::string bytes) {
  Reply r;
  r.bytes = std::move(bytes);
  return r;
}

Reply Reply::AnswerAndHold(std::string bytes) {
  Reply r = Answer(std::move(bytes));
  r.close_after = false;
  return r;
}

Reply Reply::Close() {
  Reply r;
  r.kind = Kind::kClose;
  return r;
}

Reply Reply::Stall() {
  Reply r;
  r.kind = Kind::kStall;
  r.close_after = false;
  return r;
}

Reply Reply::Drip(std::string bytes, std::size_t chunk_bytes, int interval_ms) {
  Reply r;
  r.kind = Kind::kDrip;
  r.bytes = std::move(bytes);
  // A chunk of 0 bytes would never advance sent, and the drip would never end.
  r.chunk_bytes = std::max<std::size_t>(chunk_bytes, 1);
  r.interval_ms = interval_ms;
  return r;
}

Reply Reply::Endless(std::string head) {
  Reply r;
  r.kind = Kind::kEndless;
  r.bytes = std::move(head);
  r.close_after = false;
  return r;
}

Reply Reply::Reset(std::string bytes, int delay_ms) {
  Reply r;
  r.kind = Kind::kReset;
  r.bytes = std::move(bytes);
  // interval_ms serves as the one-time delay before the reset, timed by the same timer that paces
  // a drip.
  r.interval_ms = delay_ms;
  r.close_after = false;
  return r;
}

Reply Reply::Cut(std::string bytes) {
  Reply r = Answer(std::move(bytes));
  r.kind = Kind::kCut;
  r.close_after = false;
  return r;
}

std::string AllByteValues(std::size_t n) {
  std::string s(n, '\0');
  // 7 shares no factor with 256, so any 256 bytes in a row hold each value once: 0, 7, 14 and so
  // on up to 252, then 259 % 256 = 3.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 % 256);
  return s;
}

std::string HttpAnswer(const std::string& body, const std::string& status) {
  return "HTTP/1.0 " + status + "\r\nContent-Type: text/html\r\n\r\n" + body;
}

LoopbackServer::LoopbackServer(Handler handler, int deadline_ms, const QHostAddress& address)
    : handler_(std::move(handler)), server_(new platform::TlsListener(this)) {
  server_->SetHandshakeFailure([this] { ++failed_handshakes_; });
  // Refuse anything that is not a loopback address: tests never reach out.
  if (!address.isLoopback()) return;
  // On failure port_ stays 0, Listening() is false and no deadline runs.
  if (!server_->listen(address, 0)) return;
  port_ = server_->serverPort();
  connect(server_, &QTcpServer::newConnection, this, &LoopbackServer::OnNewConnection);
  deadline_.setSingleShot(true);
  connect(&deadline_, &QTimer::timeout, this, [this] {
    deadline_passed_ = true;
    Stop();
  });
  deadline_.start(deadline_ms);
}

// The lambda holds its own copy of the reply, so the caller's may be a temporary.
LoopbackServer::LoopbackServer(const Reply& reply, int deadline_ms, const QHostAddress& address)
    : LoopbackServer([reply](const std::string&) { return reply; }, deadline_ms, address) {}

LoopbackServer::~LoopbackServer() {
  // The sockets' signals call back into the records; cut them before the
  // records go.
  server_->close();
  for (auto& c : records_) {
    c->drip.stop();
    if (c->socket) {
      QObject::disconnect(c->socket, nullptr, this, nullptr);
      delete c->socket.data();
    }
  }
}

bool LoopbackServer::Listening() const { return server_->isListening(); }

std::string LoopbackServer::address() const {
  return server_->serverAddress().toString().toStdString();
}

void LoopbackServer::SetHandler(Handler handler) { handler_ = std::move(handler); }

void LoopbackServer::ServeTls(const QSslConfiguration& configuration) {
  server_->SetTls(configuration);
}

void LoopbackServer::ServePlain() { server_->SetTls(std::nullopt); }

void LoopbackServer::SetAcceptReply(std::optional<Reply> reply) {
  accept_reply_ = std::move(reply);
}

// Aborting a connected socket emits disconnected(), so these connections count in
// closed_connections() too. The records stay, and with them the bytes received.
void LoopbackServer::Stop() {
  server_->close();
  deadline_.stop();
  for (auto& c : records_) {
    c->drip.stop();
    if (c->socket) c->socket->abort();
  }
}

std::vector<std::string> LoopbackServer::RequestLines() const {
  std::vector<std::string> lines;
  for (const auto& r : requests_) lines.push_back(r.substr(0, r.find("\r\n")));
  return lines;
}

// at() throws std::out_of_range for a connection that was never accepted.
const std::string& LoopbackServer::received(int i) const { return records_.at(i)->received; }

std::string LoopbackServer::PathOf(const std::string& request) {
  const std::string line = request.substr(0, request.find("\r\n"));
  const auto first = line.find(' ');
  const auto last = line.rfind(' ');
  // With a single blank both searches find the same one, and the path is empty.
  if (first == std::string::npos || last == first) return {};
  return line.substr(first + 1, last - first - 1);
}

// The condition is checked at once, then every 5 ms, and once more for the result. It is therefore
// called several times, even after it has held, and has to give a right answer each time.
bool LoopbackServer::WaitUntil(const std::function<bool()>& condition, int max_ms) {
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (condition() || clock.elapsed() >= max_ms) loop.quit();
  });
  if (condition()) return true;
  poll.start(5);
  loop.exec();
  return condition();
}

// The system picks a free port for the probe, which is then closed again. 0 means that the listen
// failed.
int LoopbackServer::ClosedPort(const QHostAddress& address) {
  QTcpServer probe;
  if (!probe.listen(address, 0)) return 0;
  const int port = probe.serverPort();
  probe.close();
  return port;
}

void LoopbackServer::OnNewConnection() {
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    records_.push_back(std::make_unique<Connection>());
    Connection* c = records_.back().get();
    c->socket = socket;
    connect(socket, &QTcpSocket::readyRead, this, [this, c] { OnReadyRead(c); });
    connect(socket, &QTcpSocket::disconnected, this, [this, c] {
      c->drip.stop();
      ++closed_;
      // Long runs make thousands of connections; only the record stays.
      if (c->socket) c->socket->deleteLater();
    });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, c] {
      if (c->reply.kind == Reply::Kind::kEndless) SendNextChunk(c);
    });
    connect(&c->drip, &QTimer::timeout, this, [this, c] { SendNextChunk(c); });
    // This comes before the read below: started is then set, so bytes that are already there are
    // stored without calling the handler.
    if (accept_reply_) Start(c, *accept_reply_);
    // Bytes may have arrived before readyRead was connected, and no further signal would announce
    // them.
    OnReadyRead(c);
  }
}

void LoopbackServer::OnReadyRead(Connection* c) {
  if (!c->socket) return;
  const QByteArray data = c->socket->readAll();
  c->received.append(data.constData(), static_cast<std::size_t>(data.size()));
  // Later bytes are still appended above, but the handler runs at most once per connection.
  if (c->request_done || c->started) return;
  const auto end = c->received.find(kEndOfRequest);
  if (end == std::string::npos) return;
  c->request_done = true;
  const std::string request = c->received.substr(0, end + 4);
  requests_.push_back(request);
  // An empty std::function would throw when called, so without a handler the connection is closed.
  Start(c, handler_ ? handler_(request) : Reply::Close());
}

void LoopbackServer::Start(Connection* c, const Reply& reply) {
  c->started = true;
  // Timers and bytesWritten come back to the reply after this call has returned, so the record
  // needs a copy.
  c->reply = reply;
  switch (reply.kind) {
    case Reply::Kind::kAnswer:
      c->socket->write(Bytes(reply.bytes));
      Finish(c);
      break;
    case Reply::Kind::kClose:
      Finish(c);
      break;
    case Reply::Kind::kStall:
      break;
    case Reply::Kind::kDrip:
      // The first chunk goes out after one interval, not at once.
      c->drip.start(reply.interval_ms);
      break;
    case Reply::Kind::kEndless:
      c->socket->write(Bytes(reply.bytes));
      // Queues the first filler; from then on each bytesWritten signal calls SendNextChunk again.
      SendNextChunk(c);
      break;
    case Reply::Kind::kCut:
      // The TLS layer encrypts and hands everything to the system in the
      // flush; the FIN follows it, and no close_notify can come after.
      c->socket->write(Bytes(reply.bytes));
      c->socket->flush();
      ::shutdown(static_cast<int>(c->socket->socketDescriptor()), SHUT_WR);
      break;
    case Reply::Kind::kReset:
      c->socket->write(Bytes(reply.bytes));
      c->socket->flush();
      // The timer fires once, and SendNextChunk then sees kReset and calls ResetNow.
      c->drip.setSingleShot(true);
      c->drip.start(reply.interval_ms);
      break;
  }
}

void LoopbackServer::ResetNow(Connection* c) {
  // A zero linger time makes the close send a reset and drop what is unsent.
  c->socket->flush();
  const linger zero{1, 0};
  ::setsockopt(static_cast<int>(c->socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &zero,
               sizeof zero);
  c->socket->abort();
}

void LoopbackServer::SendNextChunk(Connection* c) {
  if (!c->socket || c->socket->state() != QAbstractSocket::ConnectedState) return;
  if (c->reply.kind == Reply::Kind::kReset) {
    ResetNow(c);
    return;
  }
  if (c->reply.kind == Reply::Kind::kEndless) {
    // Less than 65536 bytes are waiting when another 65536 are added, so a top-up never brings the
    // total to 131072.
    if (c->socket->bytesToWrite() < static_cast<qint64>(kFillerChunk))
      c->socket->write(QByteArray(static_cast<qsizetype>(kFillerChunk), 'x'));
    return;
  }
  const std::string& bytes = c->reply.bytes;
  // 10 bytes in chunks of 4 go out as 4, 4 and 2, with sent at 4, 8 and 10; the last one stops the
  // timer and closes. Empty bytes end at the first tick.
  const std::size_t n = std::min(c->reply.chunk_bytes, bytes.size() - c->sent);
  c->socket->write(Bytes(bytes.substr(c->sent, n)));
  c->sent += n;
  if (c->sent >= bytes.size()) {
    c->drip.stop();
    Finish(c);
  }
}

void LoopbackServer::Finish(Connection* c) {
  // disconnectFromHost() sends what is still buffered before it closes.
  if (c->reply.close_after && c->socket) c->socket->disconnectFromHost();
}

// port_ is set only as the last step, so every early return leaves it at 0, and the destructor
// closes whatever was opened until then.
FullBacklogListener::FullBacklogListener() {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener_ < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  // A backlog of 0 leaves room for one finished handshake in the queue.
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener_, 0) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return;
  // Fill the queue with non-blocking connects; on loopback the handshake of
  // the first one completes in the kernel at once, and the following ones
  // are kept waiting, as every later connect will be.
  for (int i = 0; i < 2; ++i) {
    // Non-blocking, because the connect that finds the queue full would otherwise hold up the
    // constructor. The results of the connects are not looked at, since a pending one is expected.
    const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (filler < 0) return;
    fillers_.push_back(filler);
    ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  // getsockname() put the port the system chose into address, in network byte order.
  port_ = ntohs(address.sin_port);
}

FullBacklogListener::~FullBacklogListener() {
  for (int filler : fillers_) ::close(filler);
  if (listener_ >= 0) ::close(listener_);
}

}  // namespace vok::testing
