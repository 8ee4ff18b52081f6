/*
 * Reads a server's certificate chain and key into a TLS configuration, and turns accepted
 * descriptors into sockets: plain ones made by the base class or, while a configuration is set,
 * TLS ones that start their handshake before they are queued. A change of the configuration
 * affects only connections accepted after it.
 */
#include "platform/qt/tls_listener.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

#include "platform/byte_text.h"
#include "platform/quoted.h"

namespace vok::platform {

bool LoadServerIdentity(const std::string& cert_file, const std::string& key_file,
                        QSslConfiguration* configuration, std::string* error) {
  const QList<QSslCertificate> chain = QSslCertificate::fromPath(FromBytes(cert_file), QSsl::Pem);
  if (chain.isEmpty()) {
    *error = "No PEM certificate in " + Quoted(cert_file);
    return false;
  }
  QFile file(FromBytes(key_file));
  if (!file.open(QIODevice::ReadOnly)) {
    *error = "Cannot read the key file " + Quoted(key_file);
    return false;
  }
  const QByteArray pem = file.readAll();
  QSslKey key(pem, QSsl::Ec);
  // QSslKey has to be told the algorithm, so a null key from the EC attempt leads to a second one
  // as RSA.
  if (key.isNull()) key = QSslKey(pem, QSsl::Rsa);
  if (key.isNull()) {
    *error = "No PEM private key (EC or RSA, without a password) in " + Quoted(key_file);
    return false;
  }
  QSslConfiguration identity = QSslConfiguration::defaultConfiguration();
  identity.setLocalCertificateChain(chain);
  identity.setPrivateKey(key);
  identity.setPeerVerifyMode(QSslSocket::VerifyNone);
  *configuration = identity;
  return true;
}

void TlsListener::incomingConnection(qintptr descriptor) {
  if (!tls_) {
    QTcpServer::incomingConnection(descriptor);
    return;
  }
  // A child of the listener, so it is deleted with the listener at the latest.
  auto* socket = new QSslSocket(this);
  if (!socket->setSocketDescriptor(descriptor)) {
    delete socket;
    return;
  }
  socket->setSslConfiguration(*tls_);
  // Counted once: a refused handshake brings more than one error.
  QObject::connect(
      socket, &QSslSocket::errorOccurred, this,
      [this, socket] {
        // An error after the handshake, such as the client's close, finds the socket encrypted and
        // is not counted.
        if (!socket->isEncrypted() && on_failure_) on_failure_();
      },
      Qt::SingleShotConnection);
  socket->startServerEncryption();
  addPendingConnection(socket);
}

}  // namespace vok::platform
