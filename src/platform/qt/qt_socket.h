#pragma once

#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/qt/connection_end.h"
#include "platform/qt/host_lookup.h"
#include "platform/qt/socket_options.h"
#include "platform/socket.h"

class QEventLoop;

namespace vok::platform {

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
  static constexpr const char* kCancelledText = kSocketCancelledText;
  static constexpr const char* kTimedOutText = kSocketTimedOutText;
  static constexpr const char* kNotConnectedText = kSocketNotConnectedText;
  static constexpr const char* kBusyText = kSocketBusyText;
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
  HostLookup lookup_;  // the name lookup in progress, if any
};

}  // namespace vok::platform
