#pragma once

// An in-process HTTP/1.1 server on a loopback address that keeps its
// connections open between requests, for the tests of kept-alive
// connections: which requests came on which connection, how many
// connections and how many requests (in all and per Host) stood at once,
// and a close between two requests.
//
// It runs on the test's own thread and makes progress while that thread
// runs its event loop. Every request ends at its first CR LF CR LF (a GET);
// the handler's reply is sent after its delay, and a request that arrives
// before the last reply of its connection has gone waits for it (the
// server never answers two at once on one connection). A request is in
// flight from its arrival until its reply is out or its connection closed.
// Every server is bounded in time: when its deadline passes it aborts every
// connection. It listens on a loopback address only.

#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace vok::testing {

struct KeepAliveReply {
  std::string bytes;
  // Closes the connection once bytes are out.
  bool close_after = false;
  // Sends bytes this long after the request came.
  int delay_ms = 0;
  // Never sends anything: the request stays in flight until the peer closes.
  bool stall = false;
  // Resets the connection (RST) shortly after bytes are out, instead of
  // keeping or closing it.
  bool reset_after = false;
};

// "HTTP/1.1 200 OK" with a Content-Length and, unless empty, the extra
// header lines (each ended by CR LF), then body.
std::string KeptAliveAnswer(const std::string& body, const std::string& extra_headers = "");

class KeepAliveServer : public QObject {
  Q_OBJECT

 public:
  // connection: 0 for the first accepted; request: 0 for its first request.
  using Handler =
      std::function<KeepAliveReply(const std::string& request, int connection, int request_index)>;

  static constexpr int kDefaultDeadlineMs = 20000;

  // Listens on address (127.0.0.1 by default) at a free port.
  explicit KeepAliveServer(Handler handler, int deadline_ms = kDefaultDeadlineMs,
                           const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
  ~KeepAliveServer() override;

  KeepAliveServer(const KeepAliveServer&) = delete;
  KeepAliveServer& operator=(const KeepAliveServer&) = delete;

  bool Listening() const;
  int port() const { return port_; }

  // Closes every connection that is not answering a request now.
  void CloseIdle();

  int connections() const { return static_cast<int>(connections_.size()); }
  // The request lines that came on connection i, in order.
  std::vector<std::string> RequestLines(int connection) const;
  // All request lines, in the order they came.
  const std::vector<std::string>& request_lines() const { return request_lines_; }
  // The whole requests, in the order they came.
  const std::vector<std::string>& requests() const { return requests_; }
  // The whole requests that came on connection i, in order.
  const std::vector<std::string>& Requests(int connection) const;
  // The host name of a request's Host header, without its port; empty when
  // it has none.
  static std::string HostOf(const std::string& request);
  int open_connections() const { return open_; }
  // The most connections that were open at once.
  int most_open() const { return most_open_; }
  bool deadline_passed() const { return deadline_passed_; }
  // Requests in flight now, and the most that were in flight at once: in
  // all, and of those whose Host header names host.
  int in_flight() const { return in_flight_; }
  int most_in_flight() const { return most_in_flight_; }
  int most_in_flight(const std::string& host) const;

 private:
  struct Connection;

  void OnNewConnection();
  void OnReadyRead(Connection* c);
  void AnswerNext(Connection* c);
  void Closed(Connection* c);
  void Arrived(const std::string& host);
  void Left(const std::string& host);

  Handler handler_;
  QTcpServer* server_ = nullptr;
  QTimer deadline_;
  int port_ = 0;
  int open_ = 0;
  int most_open_ = 0;
  bool deadline_passed_ = false;
  int in_flight_ = 0;
  int most_in_flight_ = 0;
  std::map<std::string, int> in_flight_by_host_;
  std::map<std::string, int> most_in_flight_by_host_;
  std::vector<std::string> request_lines_;
  std::vector<std::string> requests_;
  std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace vok::testing
