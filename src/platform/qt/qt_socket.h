#pragma once

#include <QHostAddress>
#include <QHostInfo>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/connection_end.h"
#include "platform/socket.h"

class QEventLoop;

namespace vok::platform {

class LookupReceiver;

// Settings that apply to every connection of a QtSocket.
struct SocketOptions {
  // Remote TCP port of every connection.
  int port = 80;
  // Host name -> address (or another name) used instead of asking the
  // resolver for that host, like a hosts-file entry private to the program.
  // Names are matched without regard to letter case.
  std::map<std::string, std::string> resolve;
};

// The socket over QtNetwork. Every operation runs one local QEventLoop until
// it is done, so the calling thread keeps dispatching its events (the
// window's clicks, timers, in-process servers) while the run's code sees a
// plain blocking call.
//
// Timeouts: each operation is bounded by its own timeout_ms, which for
// Connect covers the name lookup and the connection set-up together. A
// timeout of 0 or less means no limit: the fields that give the timeouts are
// empty only when the user cleared them, and waiting without bound (until
// Stop) is then what was asked for.
//
// Error texts are the socket layer's (QAbstractSocket::errorString(),
// QHostInfo::errorString()) and numbers are QAbstractSocket::SocketError
// values; a time-out and a cancel get kTimedOutText and kCancelledText.
//
// Must live and be used on one thread, which must run a Qt event dispatcher.
class QtSocket : public Socket {
 public:
  static constexpr const char* kCancelledText = "Operation cancelled";
  static constexpr const char* kTimedOutText = "Operation timed out";
  static constexpr const char* kNotConnectedText = "Socket is not connected";
  static constexpr const char* kBusyText = "Another operation is in progress";
  // The most the socket layer holds of an answer that has not been read.
  static constexpr qint64 kReadBufferBytes = 256 * 1024;

  explicit QtSocket(SocketOptions options = {});
  ~QtSocket() override;

  QtSocket(const QtSocket&) = delete;
  QtSocket& operator=(const QtSocket&) = delete;

  const SocketOptions& options() const { return options_; }
  void set_options(SocketOptions options) { options_ = std::move(options); }

  bool Connect(const std::string& host, int timeout_ms, ErrorRecord* error) override;
  bool Send(const std::string& bytes, int timeout_ms, ErrorRecord* error) override;
  bool Receive(std::string* block, std::size_t max_bytes, int timeout_ms,
               ErrorRecord* error) override;
  void Close() override;
  void Cancel() override;
  bool Busy() const override;
  bool Connected() const override;

 private:
  enum class Outcome { kDone, kTimedOut, kCancelled };

  // Runs a local event loop until done() holds, the timeout runs out or
  // Cancel() is called. done() is checked after every socket event.
  template <typename Done>
  Outcome Wait(int timeout_ms, Done done);
  // Quits the running wait so that it looks at its condition again.
  void Wake();

  // The override table's entry for host (letter case ignored), else host.
  const std::string& Override(const std::string& host) const;
  // The addresses to try for host: the override table first, then a literal
  // address, then the resolver (asynchronously, inside a wait). IPv4 first.
  bool Resolve(const std::string& host, int timeout_ms, std::vector<QHostAddress>* addresses,
               ErrorRecord* error);
  bool ConnectTo(const QHostAddress& address, int timeout_ms, ErrorRecord* error);
  // Fills *error for a wait that did not end by its condition.
  static void SetWaitError(Outcome outcome, ErrorRecord* error);
  bool CheckIdle(ErrorRecord* error) const;

  SocketOptions options_;
  QObject context_;  // receiver of the socket's and the timer's signals
  QTcpSocket socket_;
  QTimer timer_;
  QEventLoop* loop_ = nullptr;  // the wait in progress, if any
  bool cancelled_ = false;
  bool timed_out_ = false;
  bool open_ = false;  // a connection was made and not yet closed
  ConnectionEnd end_;  // tells a reset of the open connection from its close
  // The name lookup in progress, if any.
  int lookup_id_ = -1;
  bool lookup_done_ = false;
  QHostInfo lookup_;
  std::unique_ptr<LookupReceiver> lookup_receiver_;
};

}  // namespace vok::platform
