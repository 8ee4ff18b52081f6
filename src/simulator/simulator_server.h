#pragma once

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTimer>
#include <functional>
#include <string>

#include "platform/qt/tls_listener.h"
#include "simulator/corpus.h"
#include "simulator/request_router.h"

namespace vok::simulator {

// The local search service: a TCP server that answers the five services'
// requests over a corpus, serves the corpus pages and misbehaves on request.
//
// It speaks HTTP/1.0 as the client does: a request is read up to its first
// CR LF CR LF (a Host header is neither needed nor looked at), the answer is
// "HTTP/1.0 200 OK", "Content-Type: text/html", a blank line and the body,
// and the connection is closed after every answer. Answers are written as
// the peer takes them, never held whole, so a huge or endless body costs
// bounded memory. A connection on which nothing moves for options.idle_ms is
// closed, and at most options.max_connections are served at a time.
//
// Everything runs on the thread that owns the server, in its event loop.
class SimulatorServer : public QObject {
 public:
  // Called with each request line received (the bytes before its first
  // line end), in the order they arrive.
  using RequestObserver = std::function<void(const std::string& request_line)>;
  // Called with a line for the operator when the server stops taking new
  // clients (the connection limit, or no file descriptor left) and when it
  // takes them again.
  using NoticeObserver = std::function<void(const std::string& notice)>;

  // corpus must outlive the server.
  SimulatorServer(const Corpus& corpus, SimulatorOptions options, QObject* parent = nullptr);
  ~SimulatorServer() override;

  SimulatorServer(const SimulatorServer&) = delete;
  SimulatorServer& operator=(const SimulatorServer&) = delete;

  // Starts listening on options.address and options.port. An address outside
  // the loopback range is refused unless allow_remote is set. Returns false
  // with a reason in *error when the address is refused or taken.
  bool Listen(std::string* error, bool allow_remote = false);

  // Serves every connection over TLS with identity (LoadServerIdentity):
  // the handshake first, then the same exchange inside it. Set before
  // Listen.
  void ServeTls(const QSslConfiguration& identity) { server_.SetTls(identity); }
  bool tls() const { return server_.tls(); }

  // The port listened on (the free one picked for port 0).
  quint16 port() const { return server_.serverPort(); }
  QHostAddress address() const { return server_.serverAddress(); }

  void SetRequestObserver(RequestObserver observer) { observer_ = std::move(observer); }
  void SetNoticeObserver(NoticeObserver observer) { notice_ = std::move(observer); }

  const SimulatorOptions& options() const { return options_; }
  // What the web service's result links begin with from now on
  // (SimulatorOptions::web_links): a server learns the port of the TLS one
  // beside it only once that one listens.
  void SetWebLinks(std::string web_links) { options_.web_links = std::move(web_links); }

 private:
  enum class Room { kYes, kLimitReached, kNoDescriptor };

  void OnNewConnection();
  void OnConnectionEnded();
  // Whether one more client may be taken now.
  Room RoomNow() const;
  // Stops taking clients while there is no room for one, and takes them
  // again once there is.
  void UpdateAccepting();
  void Pause(const std::string& notice);
  void Notice(const std::string& text) const;

  SimulatorOptions options_;
  RequestRouter router_;
  platform::TlsListener server_;
  RequestObserver observer_;
  NoticeObserver notice_;
  int open_ = 0;  // connections accepted and not yet finished
  bool paused_ = false;
  // Looks again now and then: descriptors may be freed, or used up, by
  // something other than a connection.
  QTimer recheck_;
};

}  // namespace vok::simulator
