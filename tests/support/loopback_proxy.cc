/*
 * Takes each client's bytes up to the first blank line, then opens a tunnel (CONNECT) or forwards
 * the rewritten request to the address that names_ holds for the host. Control runs from
 * OnNewConnection through OnClientData to StartRelay, with Refuse as the way out for what cannot
 * be served; after that the socket signals copy bytes between the two ends. The signal handlers
 * hold raw Relay pointers, which stay valid because relays_ owns each relay by unique_ptr and
 * keeps it until the proxy is destroyed.
 */
#include "loopback_proxy.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include "platform/ascii.h"

namespace vok::testing {
namespace {

QByteArray Bytes(const std::string& s) {
  return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

using platform::AsciiLower;

// "host:port" or "[v6]:port" into its two parts; false without a port.
bool SplitTarget(const std::string& target, std::string* host, int* port) {
  // The last colon is the one before the port, so "[::1]:443" splits into "[::1]" and "443", and
  // the brackets are then taken off.
  const std::size_t colon = target.rfind(':');
  if (colon == std::string::npos || colon + 1 == target.size()) return false;
  *host = target.substr(0, colon);
  if (host->size() >= 2 && host->front() == '[' && host->back() == ']')
    *host = host->substr(1, host->size() - 2);
  *port = std::atoi(target.c_str() + colon + 1);
  // atoi gives 0 for text that is no number, which the range check turns down together with a
  // literal 0.
  return *port > 0 && *port < 65536;
}

}  // namespace

// The sockets are deleted by deleteLater() while the relay lives on, so they are held by QPointer,
// which turns null at that moment; the handlers test for it before they use the other end.
struct LoopbackProxy::Relay {
  QPointer<QTcpSocket> client;
  QPointer<QTcpSocket> upstream;
  std::string received;  // the client's bytes until its request is complete
  bool started = false;
  bool upstream_ready = false;
  std::string to_upstream;  // what waits for the upstream connection
};

LoopbackProxy::LoopbackProxy(int deadline_ms, const QHostAddress& address)
    : server_(new QTcpServer(this)) {
  // A failure here leaves port_ at 0 and starts no deadline.
  if (!address.isLoopback() || !server_->listen(address, 0)) return;
  port_ = server_->serverPort();
  connect(server_, &QTcpServer::newConnection, this, &LoopbackProxy::OnNewConnection);
  deadline_.setSingleShot(true);
  connect(&deadline_, &QTimer::timeout, this, [this] {
    server_->close();
    for (auto& relay : relays_) {
      if (relay->client) relay->client->abort();
      if (relay->upstream) relay->upstream->abort();
    }
  });
  deadline_.start(deadline_ms);
}

LoopbackProxy::~LoopbackProxy() {
  server_->close();
  for (auto& relay : relays_) {
    for (QTcpSocket* socket : {relay->client.data(), relay->upstream.data()}) {
      if (!socket) continue;
      // Deleting a connected socket emits disconnected(), whose handler would count a closing and
      // act on the other socket in the middle of this teardown.
      QObject::disconnect(socket, nullptr, this, nullptr);
      delete socket;
    }
  }
}

bool LoopbackProxy::Listening() const { return server_->isListening(); }

void LoopbackProxy::Resolve(const std::string& host, const std::string& address) {
  // Names are stored in lower case and StartRelay looks them up in lower case, so "Example.test"
  // and "example.test" are one entry.
  names_[AsciiLower(host)] = address;
}

void LoopbackProxy::RefuseTunnels(std::optional<std::string> status_line) {
  refuse_tunnels_ = std::move(status_line);
}

std::vector<std::string> LoopbackProxy::RequestLines() const {
  std::vector<std::string> lines;
  for (const std::string& request : requests_)
    lines.push_back(request.substr(0, request.find("\r\n")));
  return lines;
}

void LoopbackProxy::OnNewConnection() {
  // One newConnection signal may stand for several waiting connections, so the queue is drained.
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    ++connections_;
    relays_.push_back(std::make_unique<Relay>());
    Relay* relay = relays_.back().get();
    relay->client = socket;
    connect(socket, &QTcpSocket::readyRead, this, [this, relay] { OnClientData(relay); });
    connect(socket, &QTcpSocket::disconnected, this, [this, relay] {
      ++closed_;
      if (relay->upstream) relay->upstream->disconnectFromHost();
      if (relay->client) relay->client->deleteLater();
    });
  }
}

void LoopbackProxy::OnClientData(Relay* relay) {
  if (!relay->client) return;
  const QByteArray data = relay->client->readAll();
  // Once the head is complete, the client's bytes are passed on unread. Until the upstream
  // connection stands they queue in to_upstream, behind the first bytes that StartRelay put there,
  // which keeps their order.
  if (relay->started) {
    if (relay->upstream_ready)
      relay->upstream->write(data);
    else
      relay->to_upstream.append(data.constData(), static_cast<std::size_t>(data.size()));
    return;
  }
  relay->received.append(data.constData(), static_cast<std::size_t>(data.size()));
  const std::size_t end = relay->received.find("\r\n\r\n");
  if (end == std::string::npos) return;
  relay->started = true;
  const std::string head = relay->received.substr(0, end + 4);
  // Bytes that came along with the head, such as a request body or the start of a tunnel's stream;
  // they go to the upstream first.
  const std::string rest = relay->received.substr(end + 4);
  requests_.push_back(head);

  const std::size_t line_end = head.find("\r\n");
  const std::string line = head.substr(0, line_end);
  const std::size_t first = line.find(' ');
  const std::size_t last = line.rfind(' ');
  // Two separate blanks are needed around the target: in "GET /a" the first blank is also the
  // last, and the request is refused.
  if (first == std::string::npos || last == first) {
    Refuse(relay, "HTTP/1.0 400 Bad Request");
    return;
  }
  const std::string method = line.substr(0, first);
  const std::string target = line.substr(first + 1, last - first - 1);
  std::string host;
  int port = 0;
  if (method == "CONNECT") {
    // The request is already recorded and started is set, so the client just waits. Stalling takes
    // precedence over a refusal set at the same time.
    if (stall_tunnels_) return;
    if (refuse_tunnels_) {
      Refuse(relay, *refuse_tunnels_);
      return;
    }
    if (!SplitTarget(target, &host, &port)) {
      Refuse(relay, "HTTP/1.1 400 Bad Request");
      return;
    }
    StartRelay(relay, host, port, rest, true);
    return;
  }
  if (AsciiLower(target.substr(0, 7)) != "http://") {
    Refuse(relay, "HTTP/1.0 400 Bad Request");
    return;
  }
  const std::size_t path_start = target.find('/', 7);
  const std::string authority = target.substr(7, path_start - 7);
  const std::string path = path_start == std::string::npos ? "/" : target.substr(path_start);
  if (!SplitTarget(authority, &host, &port)) {
    host = authority;
    port = 80;
  }
  // What the origin server gets: the request in origin form, the same
  // header lines.
  StartRelay(relay, host, port,
             method + " " + path + line.substr(last) + head.substr(line_end) + rest, false);
}

void LoopbackProxy::StartRelay(Relay* relay, const std::string& host, int port,
                               std::string first_bytes, bool tunnel) {
  const auto name = names_.find(AsciiLower(host));
  if (name == names_.end()) {
    Refuse(relay, "HTTP/1.0 502 Bad Gateway");
    return;
  }
  // Set before the connect starts, so that client data arriving meanwhile is appended after it.
  relay->to_upstream = std::move(first_bytes);
  auto* upstream = new QTcpSocket(this);
  relay->upstream = upstream;
  connect(upstream, &QTcpSocket::connected, this, [this, relay, tunnel] {
    // The grant is written before anything is sent upstream, so the client sees it ahead of the
    // first byte of the tunnel.
    if (tunnel && relay->client) relay->client->write(Bytes(tunnel_answer_));
    relay->upstream_ready = true;
    relay->upstream->write(Bytes(relay->to_upstream));
    relay->to_upstream.clear();
  });
  connect(upstream, &QTcpSocket::readyRead, this, [relay] {
    const QByteArray data = relay->upstream->readAll();
    if (relay->client) relay->client->write(data);
  });
  connect(upstream, &QTcpSocket::disconnected, this, [relay] {
    if (relay->client) relay->client->disconnectFromHost();
    relay->upstream->deleteLater();
  });
  connect(upstream, &QTcpSocket::errorOccurred, this, [this, relay] {
    // An error is also reported when an established upstream closes. Only one that comes before
    // the connection stood is answered with 502; later the client may already have part of the
    // real answer.
    if (!relay->upstream_ready) Refuse(relay, "HTTP/1.0 502 Bad Gateway");
  });
  upstream->connectToHost(QString::fromStdString(name->second), static_cast<quint16>(port));
}

void LoopbackProxy::Refuse(Relay* relay, const std::string& status_line) {
  if (!relay->client) return;
  relay->client->write(Bytes(status_line + "\r\nContent-Length: 0\r\n\r\n"));
  // disconnectFromHost() sends the buffered answer before it closes.
  relay->client->disconnectFromHost();
}

}  // namespace vok::testing
