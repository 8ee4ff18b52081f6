#pragma once

#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QTcpServer>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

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
// closed, and at most options.max_connections are served at a time, at most
// options.max_connections_per_client of them to one client address. A new
// client never waits for room: at either bound it takes the place of the
// connection (of its own address, at the second) on which nothing has moved
// for longest, which is reset.
//
// Everything runs on the thread that owns the server, in its event loop.
class SimulatorConnection;

class SimulatorServer : public QObject {
 public:
  // Called with each request line received (the bytes before its first
  // line end), in the order they arrive.
  using RequestObserver = std::function<void(const std::string& request_line)>;
  // Called with a line for the operator when the server stops taking new
  // clients (no file descriptor left) and when it takes them again, and
  // when a bound on connections first makes a new client push out an idle
  // one (once until the connections fall below it again).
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
  // The connections open now, and all those accepted so far.
  int open_connections() const { return static_cast<int>(open_.size()); }
  int accepted() const { return accepted_; }
  // What the web service's result links begin with from now on
  // (SimulatorOptions::web_links): a server learns the port of the TLS one
  // beside it only once that one listens.
  void SetWebLinks(std::string web_links) { options_.web_links = std::move(web_links); }

 private:
  void OnNewConnection();
  void OnConnectionEnded(SimulatorConnection* connection, const QHostAddress& peer);
  // Makes room for one more connection from peer: resets the longest-idle
  // one where a bound is reached.
  void MakeRoomFor(const QHostAddress& peer);
  // Resets the connection on which nothing has moved for longest among
  // those from peer, or among all when peer is null.
  void EvictLongestIdle(const QHostAddress& peer);
  int OpenFrom(const QHostAddress& peer) const;
  // Whether the process can take one more descriptor for a client now.
  bool DescriptorsLeftNow() const;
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
  // The connections accepted and not yet ended or evicted.
  std::vector<SimulatorConnection*> open_;
  int accepted_ = 0;
  // The bounds already told of: the whole server's, and client addresses'.
  bool full_told_ = false;
  QSet<QHostAddress> crowded_told_;
  bool paused_ = false;
  // Looks again now and then: descriptors may be freed, or used up, by
  // something other than a connection.
  QTimer recheck_;
};

}  // namespace vok::simulator
