#pragma once

#include <QSslConfiguration>
#include <QTcpServer>
#include <functional>
#include <optional>
#include <string>

namespace vok::platform {

// A server's TLS identity: its certificate chain (PEM; the server's own
// certificate first) and its private key (PEM, EC or RSA, without a
// password), in a configuration that asks clients for no certificate.
// False with a one-line reason in *error when either cannot be read.
bool LoadServerIdentity(const std::string& cert_file, const std::string& key_file,
                        QSslConfiguration* configuration, std::string* error);

// A TCP server that hands out its connections as plain sockets or, while a
// TLS configuration is set, as TLS ones whose handshake has begun
// (QSslSocket): nextPendingConnection() gives them as soon as they are
// accepted, and their readyRead() brings decrypted bytes. A connection
// whose handshake fails reports it through its errorOccurred() and the
// handshake-failure call, and closes.
//
// Lives on one thread, which runs a Qt event loop.
class TlsListener : public QTcpServer {
 public:
  using QTcpServer::QTcpServer;

  void SetTls(std::optional<QSslConfiguration> configuration) { tls_ = std::move(configuration); }
  bool tls() const { return tls_.has_value(); }
  // Called once for each connection whose handshake failed.
  void SetHandshakeFailure(std::function<void()> on_failure) {
    on_failure_ = std::move(on_failure);
  }

 protected:
  void incomingConnection(qintptr descriptor) override;

 private:
  std::optional<QSslConfiguration> tls_;
  std::function<void()> on_failure_;
};

}  // namespace vok::platform
