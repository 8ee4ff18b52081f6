#include "platform/qt/tls_setup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSslSocket>

#include "platform/byte_text.h"
#include "platform/qt/certificate_weakness.h"
#include "platform/quoted.h"

namespace vok::platform {

bool LoadCaFile(const std::string& path, QList<QSslCertificate>* certificates, std::string* error) {
  const QString name = FromBytes(path);
  const QFileInfo info(name);
  if (!info.isFile() || !info.isReadable()) {
    *error = "Cannot read the CA file " + Quoted(path);
    return false;
  }
  *certificates = QSslCertificate::fromPath(name, QSsl::Pem);
  if (certificates->isEmpty()) {
    *error = "The CA file " + Quoted(path) + " holds no PEM certificate";
    return false;
  }
  return true;
}

bool MakeTlsConfiguration(const TlsOptions& options, QSslConfiguration* configuration,
                          ErrorRecord* error) {
  QSslConfiguration made = QSslConfiguration::defaultConfiguration();
  made.setPeerVerifyMode(QSslSocket::VerifyPeer);
  if (!options.ca_files.empty()) {
    // Setting authorities of one's own replaces the system's store, which
    // then has to be named too.
    QList<QSslCertificate> authorities = QSslConfiguration::systemCaCertificates();
    for (const std::string& file : options.ca_files) {
      QList<QSslCertificate> more;
      std::string reason;
      if (!LoadCaFile(file, &more, &reason)) {
        error->Set(reason, ENOENT);
        return false;
      }
      authorities += more;
    }
    made.setCaCertificates(authorities);
  }
  *configuration = made;
  return true;
}

bool ReportsCloseNotify(const QSslSocket& tls) {
  // Qt's text in the language it was given, as it sets it.
  static const QString kCloseNotify =
      QCoreApplication::translate("QSslSocket", "The TLS/SSL connection has been closed");
  return tls.error() == QAbstractSocket::RemoteHostClosedError && tls.errorString() == kCloseNotify;
}

void SetHandshakeError(const QList<QSslError>& ssl_errors, const QSslSocket& tls,
                       ErrorRecord* error) {
  if (!ssl_errors.isEmpty()) {
    std::string reasons;
    for (const QSslError& found : ssl_errors) {
      std::string reason = ToBytes(found.errorString());
      // Qt has no name for OpenSSL's refusals at its security level (a key
      // too small, a signature over SHA-1): the certificate tells which.
      if (found.error() == QSslError::UnspecifiedError) {
        std::string weakness = CertificateWeakness(found.certificate());
        if (weakness.empty()) weakness = ChainWeakness(tls.peerCertificateChain());
        if (!weakness.empty()) reason = std::move(weakness);
      }
      if (reasons.find(reason) != std::string::npos) continue;
      reasons += (reasons.empty() ? "" : "; ") + reason;
    }
    error->Set("certificate not trusted: " + reasons, kTlsFailedNumber);
    return;
  }
  error->Set("TLS handshake failed: " + ToBytes(tls.errorString()), kTlsFailedNumber);
}

}  // namespace vok::platform
