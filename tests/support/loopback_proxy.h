#pragma once

// An HTTP proxy on a loopback address for the tests, which records what it
// is asked and does it, in the test's own thread and event loop:
//
//   GET http://host:port/path HTTP/1.0   fetched from host:port with
//                                        "GET /path HTTP/1.0" and the
//                                        request's header lines, the answer
//                                        handed back as it comes
//   CONNECT host:port HTTP/1.1           "HTTP/1.1 200 Connection
//                                        established", then the bytes of
//                                        both ends relayed unchanged
//
// The proxy resolves names through its own table (Resolve), never the
// system's: a host without an entry, or one that does not answer, gets
// "502 Bad Gateway". RefuseTunnels() and StallTunnels() make it misbehave.
// Like LoopbackServer, it is bounded in time and listens on 127.0.0.0/8
// only.

#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTcpServer;

namespace vok::testing {

class LoopbackProxy : public QObject {
  Q_OBJECT

 public:
  static constexpr int kDefaultDeadlineMs = 20000;

  explicit LoopbackProxy(int deadline_ms = kDefaultDeadlineMs,
                         const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
  ~LoopbackProxy() override;

  LoopbackProxy(const LoopbackProxy&) = delete;
  LoopbackProxy& operator=(const LoopbackProxy&) = delete;

  bool Listening() const;
  int port() const { return port_; }

  // Reaches host at address (a literal loopback address).
  void Resolve(const std::string& host, const std::string& address);
  // Answers every CONNECT with this status line ("HTTP/1.1 403 Forbidden")
  // and closes; none: opens tunnels.
  void RefuseTunnels(std::optional<std::string> status_line);
  // Never answers a CONNECT, and keeps the connection open.
  void StallTunnels(bool stall) { stall_tunnels_ = stall; }
  // The head a tunnel is granted with; by default "HTTP/1.1 200 Connection
  // established" and a blank line, each ended by CR LF.
  void SetTunnelAnswer(std::string head) { tunnel_answer_ = std::move(head); }

  // The requests received in full, up to and including their blank line,
  // and their first lines, in the order they came.
  const std::vector<std::string>& requests() const { return requests_; }
  std::vector<std::string> RequestLines() const;
  // Connections accepted, and those of them that have ended.
  int connections() const { return connections_; }
  int closed_connections() const { return closed_; }

 private:
  struct Relay;

  void OnNewConnection();
  void OnClientData(Relay* relay);
  void StartRelay(Relay* relay, const std::string& host, int port, std::string first_bytes,
                  bool tunnel);
  void Refuse(Relay* relay, const std::string& status_line);

  QTcpServer* server_ = nullptr;
  QTimer deadline_;
  int port_ = 0;
  std::map<std::string, std::string> names_;
  std::optional<std::string> refuse_tunnels_;
  bool stall_tunnels_ = false;
  std::string tunnel_answer_ = "HTTP/1.1 200 Connection established\r\n\r\n";
  std::vector<std::string> requests_;
  int connections_ = 0;
  int closed_ = 0;
  std::vector<std::unique_ptr<Relay>> relays_;
};

}  // namespace vok::testing
