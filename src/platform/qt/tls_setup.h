#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <string>
#include <vector>

#include "platform/error_record.h"

class QSslSocket;

namespace vok::platform {

// Settings of every TLS connection of a socket.
struct TlsOptions {
  // Files of PEM certificates of authorities trusted besides the system's
  // store (a private service's own, the tests' one).
  std::vector<std::string> ca_files;
};

// The number of a failure of TLS itself: a handshake that did not come
// about, a certificate not trusted, a broken encrypted stream.
inline constexpr int kTlsFailedNumber = EPROTO;

// The certificates of a PEM file of authorities. False with a one-line
// reason in *error when the file cannot be read or holds none.
bool LoadCaFile(const std::string& path, QList<QSslCertificate>* certificates, std::string* error);

// The configuration of the TLS connections of options: the peer verified
// against the system's authorities and the options'. False with the reason
// in *error when a file of authorities cannot be read.
bool MakeTlsConfiguration(const TlsOptions& options, QSslConfiguration* configuration,
                          ErrorRecord* error);

// Whether the error tls reported last is the far end's close_notify. Qt
// reports it (OpenSSL's SSL_ERROR_ZERO_RETURN) and the end of the TCP
// connection under it alike, as RemoteHostClosedError; only the text it sets
// for the first tells them apart. Asked as the error is reported, since a
// later one replaces it.
bool ReportsCloseNotify(const QSslSocket& tls);

// The reason a handshake failed: "certificate not trusted: " and the
// reasons verification found (each once), else "TLS handshake failed: " and
// the socket's text.
void SetHandshakeError(const QList<QSslError>& ssl_errors, const QSslSocket& tls,
                       ErrorRecord* error);

}  // namespace vok::platform
