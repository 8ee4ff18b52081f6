#pragma once

#include <QList>
#include <QSslCertificate>
#include <string>

namespace vok::platform {

// Why a certificate is too weak to be trusted, in the words the program's
// messages use: "key too weak (a 1024-bit RSA key)" for an RSA, DSA or DH
// key under 2048 bits or an elliptic-curve key under 224, "signature digest
// too weak (SHA-1)" for a signature made over SHA-1 or MD5; both, joined by
// "; ", when both hold; empty when neither does. A self-signed
// certificate's signature is not judged. OpenSSL refuses such
// certificates at the system's security level, and Qt reports the refusal
// as an unknown error, so the reason is read from the certificate itself.
std::string CertificateWeakness(const QSslCertificate& certificate);

// The weakness of the first certificate of chain that has one; empty when
// none has.
std::string ChainWeakness(const QList<QSslCertificate>& chain);

}  // namespace vok::platform
