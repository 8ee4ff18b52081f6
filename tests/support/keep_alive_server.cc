/*
 * An HTTP server for tests that keeps its connections open and records what arrives on them. Bytes
 * go from OnReadyRead, which cuts them into requests, through the pending queue to AnswerNext,
 * which asks the handler for a reply and starts the connection's delay timer; when that fires, the
 * reply is written and the next request gets its turn. Arrived and Left keep the counts of
 * requests in flight, in total and by host, and have to stay paired. It all runs on events of one
 * thread, so the test has to keep its event loop turning.
 */
#include "keep_alive_server.h"

#include <sys/socket.h>

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <deque>

#include "platform/ascii.h"

namespace vok::testing {

// Stays in connections_ after its socket has gone, so the raw pointers held by the signal handlers
// remain good and the recorded requests can still be read by index.
struct KeepAliveServer::Connection {
  int index = 0;
  QPointer<QTcpSocket> socket;
  std::string received;
  std::deque<std::string> pending;  // requests not answered yet
  std::vector<std::string> lines;
  std::vector<std::string> requests;
  std::string answering_host;  // the Host of the request being answered
  int answered = 0;
  bool answering = false;
  bool closed = false;
  QTimer delay;
  KeepAliveReply reply;
};

std::string KeptAliveAnswer(const std::string& body, const std::string& extra_headers) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n" + extra_headers + "\r\n" + body;
}

namespace {

// The peer reads the bytes before the reset, as a server that dies in the
// middle of an answer would have them sent.
constexpr int kResetDelayMs = 20;

void ResetNow(QTcpSocket* socket) {
  // A zero linger time makes the close send a reset.
  const linger zero{1, 0};
  ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &zero,
               sizeof zero);
  socket->abort();
}

}  // namespace

KeepAliveServer::KeepAliveServer(Handler handler, int deadline_ms, const QHostAddress& address)
    : handler_(std::move(handler)), server_(new QTcpServer(this)) {
  // Nothing but loopback: tests never reach out.
  if (address.isLoopback() && server_->listen(address, 0)) port_ = server_->serverPort();
  connect(server_, &QTcpServer::newConnection, this, &KeepAliveServer::OnNewConnection);
  deadline_.setSingleShot(true);
  connect(&deadline_, &QTimer::timeout, this, [this] {
    deadline_passed_ = true;
    server_->close();
    // abort() can emit disconnected at once and so run Closed, which clears c->socket but leaves
    // connections_ itself unchanged, so the loop may go on.
    for (auto& c : connections_)
      if (c->socket) c->socket->abort();
  });
  deadline_.start(deadline_ms);
}

KeepAliveServer::~KeepAliveServer() {
  for (auto& c : connections_) {
    c->delay.stop();
    if (c->socket) {
      // Disconnected first, so that the abort does not call Closed on a server that is being taken
      // down.
      QObject::disconnect(c->socket, nullptr, this, nullptr);
      c->socket->abort();
    }
  }
}

bool KeepAliveServer::Listening() const { return server_->isListening(); }

void KeepAliveServer::OnNewConnection() {
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    auto c = std::make_unique<Connection>();
    Connection* raw = c.get();
    raw->index = connections();
    raw->socket = socket;
    raw->delay.setSingleShot(true);
    connect(&raw->delay, &QTimer::timeout, this, [this, raw] {
      if (!raw->socket) return;
      raw->socket->write(raw->reply.bytes.data(), static_cast<qint64>(raw->reply.bytes.size()));
      // Cleared together with the Left call, before the connection may be closed below; otherwise
      // Closed would count the same request out a second time.
      raw->answering = false;
      Left(raw->answering_host);
      if (raw->reply.reset_after) {
        raw->socket->flush();
        QTimer::singleShot(kResetDelayMs, raw->socket, [socket = raw->socket] {
          if (socket) ResetNow(socket);
        });
        return;
      }
      if (raw->reply.close_after) {
        raw->socket->disconnectFromHost();
        return;
      }
      AnswerNext(raw);
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, raw] { OnReadyRead(raw); });
    connect(socket, &QTcpSocket::disconnected, this, [this, raw] { Closed(raw); });
    connections_.push_back(std::move(c));
    most_open_ = std::max(most_open_, ++open_);
    // Bytes may have arrived before readyRead was connected, and no signal would announce those
    // again.
    OnReadyRead(raw);
  }
}

void KeepAliveServer::OnReadyRead(Connection* c) {
  if (!c->socket) return;
  const QByteArray bytes = c->socket->readAll();
  c->received.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  // A request ends at its first blank line, so bodies are not expected. One read may hold several
  // requests, or part of one, which stays in received until the rest comes.
  for (std::size_t end = c->received.find("\r\n\r\n"); end != std::string::npos;
       end = c->received.find("\r\n\r\n")) {
    std::string request = c->received.substr(0, end + 4);
    c->received.erase(0, end + 4);
    const std::string line = request.substr(0, request.find("\r\n"));
    c->lines.push_back(line);
    c->requests.push_back(request);
    request_lines_.push_back(line);
    requests_.push_back(request);
    Arrived(HostOf(request));
    c->pending.push_back(std::move(request));
  }
  AnswerNext(c);
}

// Answers one request at a time, so pipelined requests get their replies in the order they came.
// The handler is given the connection's index and the number of requests answered before on it,
// from 0.
void KeepAliveServer::AnswerNext(Connection* c) {
  if (c->answering || c->pending.empty() || !c->socket) return;
  const std::string request = std::move(c->pending.front());
  c->pending.pop_front();
  c->answering = true;
  c->answering_host = HostOf(request);
  c->reply = handler_(request, c->index, c->answered++);
  // A stalled reply never starts the timer: answering stays true, later requests on this
  // connection wait, and the request counts as in flight until the connection closes.
  if (!c->reply.stall) c->delay.start(c->reply.delay_ms);
}

void KeepAliveServer::CloseIdle() {
  for (auto& c : connections_)
    if (c->socket && !c->answering && c->pending.empty()) c->socket->disconnectFromHost();
}

void KeepAliveServer::Closed(Connection* c) {
  if (c->closed) return;
  c->closed = true;
  --open_;
  c->delay.stop();
  // The request being answered has already left pending, so it is counted out apart from those
  // still queued.
  if (c->answering) Left(c->answering_host);
  for (const std::string& request : c->pending) Left(HostOf(request));
  c->answering = false;
  c->pending.clear();
  if (c->socket) c->socket->deleteLater();
  c->socket = nullptr;
}

std::vector<std::string> KeepAliveServer::RequestLines(int connection) const {
  return connections_.at(static_cast<std::size_t>(connection))->lines;
}

const std::vector<std::string>& KeepAliveServer::Requests(int connection) const {
  return connections_.at(static_cast<std::size_t>(connection))->requests;
}

// Gives the host in lower case and without its port: "Host: Example.com:8080" becomes
// "example.com". A request without the header counts under the empty name.
std::string KeepAliveServer::HostOf(const std::string& request) {
  const std::string head = platform::AsciiLower(request);
  const std::size_t at = head.find("\r\nhost:");
  if (at == std::string::npos) return {};
  const std::size_t begin = head.find_first_not_of(" \t", at + 7);
  const std::size_t end = head.find_first_of(":\r", begin);
  return begin == std::string::npos ? std::string() : head.substr(begin, end - begin);
}

// Counts from the arrival of the whole request, not from its turn to be answered: two requests
// pipelined for one host make a peak of 2.
void KeepAliveServer::Arrived(const std::string& host) {
  most_in_flight_ = std::max(most_in_flight_, ++in_flight_);
  int& n = most_in_flight_by_host_[host];
  n = std::max(n, ++in_flight_by_host_[host]);
}

void KeepAliveServer::Left(const std::string& host) {
  --in_flight_;
  --in_flight_by_host_[host];
}

int KeepAliveServer::most_in_flight(const std::string& host) const {
  const auto found = most_in_flight_by_host_.find(host);
  return found == most_in_flight_by_host_.end() ? 0 : found->second;
}

}  // namespace vok::testing
