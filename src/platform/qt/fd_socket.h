#pragma once

#include <QHostAddress>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/host_lookup.h"
#include "platform/qt/socket_options.h"
#include "platform/qt/wait_rounds.h"
#include "platform/socket.h"

namespace vok::platform {

// The socket over the system's own non-blocking TCP sockets. Every call
// first tries its operation at once, which is how most of them end: a
// connect on the same machine is made within the call or a moment after it
// (a poll with no timeout tells), a request line fits the send buffer, and a
// receive finds data or the close waiting. Only a call that would block
// waits: it has the thread's event dispatcher process events, a
// QSocketNotifier on the descriptor among them, until it can go on; the
// calling thread then keeps dispatching its events (the window's clicks,
// timers, in-process servers) while the run's code sees a plain blocking
// call. The wait ends by looking at its flags after each round of events,
// not by quitting an event loop, so that ending it costs no wake-up of the
// dispatcher.
//
// Receives read up to kReadSize bytes from the system at a time into a
// buffer of the socket's own and hand out at most max_bytes of it per call,
// so that a long page costs one system call per kReadSize bytes rather than
// per block, with memory that stays the same whatever the page's size.
// ReceiveInto reads straight into its caller's memory instead, once what
// the buffer still holds has been handed out.
//
// Timeouts: each operation is bounded by its own timeout_ms, which for
// Connect covers the name lookup and the connection set-up together. A
// timeout of 0 or less means no limit.
//
// Error texts are the system's (strerror) and numbers its errno values; a
// name the resolver does not know gets the resolver's text, and a time-out,
// a cancel, a busy socket and a missing connection get the shared socket
// texts, each with its number from error_record.h.
//
// Must live and be used on one thread, which must run a Qt event dispatcher.
class FdSocket : public Socket {
 public:
  // The most bytes read from the system in one receive.
  static constexpr std::size_t kReadSize = 65536;

  explicit FdSocket(SocketOptions options = {});
  ~FdSocket() override;

  FdSocket(const FdSocket&) = delete;
  FdSocket& operator=(const FdSocket&) = delete;

  void set_options(SocketOptions options) { options_ = std::move(options); }

  // Through the http proxy of the options, unless the host bypasses it.
  bool Connect(const std::string& host, int port, int timeout_ms, ErrorRecord* error) override;
  // Connect for a connection that a layer above encrypts: through the
  // tunnel proxy of the options, unless the host bypasses it, with the
  // tunnel open when it returns true (Proxied() is then false).
  bool ConnectTunnel(const std::string& host, int port, int timeout_ms, ErrorRecord* error);
  bool Proxied() const override { return proxied_ && fd_ >= 0; }
  int ConfiguredPort() const override { return options_.port; }
  // The descriptor of the open connection, -1 when none is open. It stays
  // the socket's: a layer that works on it must use a duplicate.
  int descriptor() const { return fd_; }
  // True when the open connection has been reset by the far end, as against
  // closed by it in order. The system's TCP state tells, also after a read
  // of another descriptor of the connection has taken the error away.
  bool ResetByPeer() const;
  bool Send(const std::string& bytes, int timeout_ms, ErrorRecord* error) override;
  bool ReceiveInto(char* destination, std::size_t max_bytes, std::size_t* received, int timeout_ms,
                   ErrorRecord* error) override;
  bool Receive(std::string* block, std::size_t max_bytes, int timeout_ms,
               ErrorRecord* error) override;
  void Close() override;
  void Cancel() override;
  bool Busy() const override;
  bool Connected() const override;

 private:
  using Outcome = WaitOutcome;

  // Calls attempt() once; when it returns false (the operation would
  // block), asks the system without waiting whether notifier's event has
  // come and if so calls attempt() again. While attempt() still returns
  // false, processes the thread's events with notifier enabled until the
  // notifier fires, then calls attempt() again. Ends early on a time-out or
  // Cancel(). A null notifier waits for the name lookup instead.
  template <typename Attempt>
  Outcome Wait(QSocketNotifier* notifier, int timeout_ms, Attempt attempt);
  // Ends the running wait after the current round of events; ready says
  // that its event has come.
  void Wake(bool ready);
  // Ends the dispatcher's current round, or its next one if none is running.
  static void WakeDispatcher();
  // True when notifier's event is there now (a poll with no timeout).
  bool ReadyNow(const QSocketNotifier& notifier) const;

  bool Resolve(const std::string& host, int timeout_ms, std::vector<QHostAddress>* addresses,
               ErrorRecord* error);
  // Connect without a proxy.
  // judged: each address goes past the AddressCheck first (not for a
  // proxy's).
  bool ConnectDirect(const std::string& host, int port, int timeout_ms, ErrorRecord* error,
                     bool judged = true);
  // Connects to proxy; a failure's text names the proxy.
  bool ConnectProxy(const net::ProxyServer& proxy, int timeout_ms, ErrorRecord* error);
  // Asks the proxy on the open connection for a tunnel to host:port and
  // reads its answer, no byte beyond it.
  bool OpenTunnel(const std::string& host, int port, int timeout_ms, ErrorRecord* error);
  bool ConnectTo(const QHostAddress& address, int port, int timeout_ms, ErrorRecord* error);
  // Makes sure the buffer holds data not yet handed out, reading from the
  // system (and waiting) when it is empty; a read of nothing (the far end's
  // close) leaves it empty with true.
  bool Fill(int timeout_ms, ErrorRecord* error);
  // One read from the system of at most size bytes into destination,
  // waiting when nothing is there; their number in *got, 0 for the far
  // end's close.
  bool Read(char* destination, std::size_t size, std::size_t* got, int timeout_ms,
            ErrorRecord* error);
  bool CheckIdle(ErrorRecord* error) const;
  bool CheckOpen(ErrorRecord* error) const;
  // Closes the descriptor, with its notifiers turned off first.
  void Release();

  SocketOptions options_;
  QObject context_;  // receiver of the notifiers' and the timer's signals
  int fd_ = -1;
  QSocketNotifier readable_;
  QSocketNotifier writable_;
  QTimer timer_;
  bool waiting_ = false;  // a wait is in progress
  bool proxied_ = false;  // the open connection goes to the http proxy
  bool ready_ = false;
  bool cancelled_ = false;
  bool timed_out_ = false;
  HostLookup lookup_;  // the name lookup in progress, if any
  // Bytes read from the system and not yet handed out: buffer_[taken_,
  // filled_). Emptied by Release().
  std::unique_ptr<char[]> buffer_;
  std::size_t taken_ = 0;
  std::size_t filled_ = 0;
};

}  // namespace vok::platform
