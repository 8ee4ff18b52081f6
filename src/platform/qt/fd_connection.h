#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <QSslConfiguration>
#include <QSslError>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/async_connection.h"
#include "platform/qt/host_lookup.h"
#include "platform/qt/socket_options.h"
#include "platform/qt/tls_setup.h"

class QSslSocket;

namespace vok::platform {

// The event-driven connection over the system's non-blocking TCP sockets,
// with the lookup, proxy and tunnel rules of FdSocket and TLS through
// QSslSocket over a duplicate of the connected descriptor (the connection's
// own descriptor stays open, so its TCP state tells a reset from a close).
// Every step is moved on by a QSocketNotifier, the resolver's answer or a
// signal of the TLS socket; nothing here waits or runs an event loop.
//
// Error texts are those of FdSocket and TlsSocket: the system's (strerror),
// the resolver's, the address check's reason, "Proxy HOST:PORT: " before a
// failure to reach the proxy, the proxy's refusal of a tunnel, "certificate
// not trusted: ...", "TLS handshake failed: ...", and kTlsTruncatedText for
// a TLS stream whose TCP connection ended without close_notify (never
// OnClosed, then).
//
// Must live and be used on one thread, which must run a Qt event dispatcher.
class FdConnection : public AsyncConnection {
 public:
  // The most bytes read from the system (or from TLS) for one OnData.
  static constexpr std::size_t kReadSize = 65536;

  explicit FdConnection(SocketOptions options, TlsOptions tls_options = {});
  ~FdConnection() override;

  FdConnection(const FdConnection&) = delete;
  FdConnection& operator=(const FdConnection&) = delete;

  void SetEvents(ConnectionEvents* events) override { events_ = events; }
  void Connect(const std::string& host, int port, bool tls) override;
  void Send(std::string_view bytes) override;
  void Close() override;
  bool Open() const override { return stage_ == Stage::kOpen; }
  bool Proxied() const override { return proxied_ && Open(); }
  int ConfiguredPort() const override { return options_.port; }

 private:
  enum class Stage { kIdle, kResolving, kConnecting, kTunnel, kHandshake, kOpen };

  void Resolved();
  // Connects to the next address to try; fails the connect when none is left.
  void TryNextAddress();
  void OnWritable();
  void OnReadable();
  // The TCP connection stands: on to the tunnel, TLS, or the open stream.
  void Reached();
  void StartTls();
  void OnTlsReadable();
  void OnTlsEnded(bool failed);
  // Writes what is queued as far as the socket takes it.
  void Flush();
  void Opened();
  // Ends everything and tells events of error; a failure found inside a
  // call of the owner's is told from the event loop instead.
  void Fail(ErrorRecord error);
  void PostFail(ErrorRecord error);
  // Closes the descriptors and the TLS socket; the stage goes back to idle.
  void Release();
  // True while the connection of generation is the one in progress: a
  // handler may have closed it (or started another) inside a call.
  bool Current(unsigned generation) const { return generation == generation_; }

  SocketOptions options_;
  TlsOptions tls_options_;
  std::optional<QSslConfiguration> tls_configuration_;
  QObject context_;  // receiver of the notifiers', the resolver's and TLS's signals
  ConnectionEvents* events_ = nullptr;
  Stage stage_ = Stage::kIdle;
  unsigned generation_ = 0;
  std::string host_;  // the host asked for: the certificate's name, the tunnel's target
  int port_ = 0;
  std::string reach_;  // the host connected to: host_, or the proxy
  int reach_port_ = 0;
  bool tls_ = false;
  bool through_proxy_ = false;
  bool proxied_ = false;
  std::string proxy_prefix_;  // "Proxy HOST:PORT: " while connecting to a proxy
  HostLookup lookup_;
  std::vector<QHostAddress> addresses_;
  std::size_t next_address_ = 0;
  ErrorRecord last_failure_;  // of the address tried last
  int fd_ = -1;
  QSocketNotifier readable_;
  QSocketNotifier writable_;
  std::string out_;          // queued for sending on the plain stream
  std::string tunnel_head_;  // what has come of the proxy's answer
  std::unique_ptr<QSslSocket> tls_socket_;
  QList<QSslError> ssl_errors_;
  bool close_notified_ = false;  // the far end ended the TLS stream in order
  std::unique_ptr<char[]> buffer_;
};

}  // namespace vok::platform
