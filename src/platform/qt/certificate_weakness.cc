#include "platform/qt/certificate_weakness.h"

#include <QByteArray>
#include <QSslKey>
#include <cstddef>
#include <optional>
#include <string_view>

namespace vok::platform {
namespace {

// The smallest keys OpenSSL accepts at security level 2, Debian's default.
constexpr int kLeastFieldKeyBits = 2048;  // RSA, DSA, DH
constexpr int kLeastCurveKeyBits = 224;   // elliptic curves

// The object identifiers (DER content bytes) of the signature algorithms
// over a digest too weak to sign with.
struct WeakSignature {
  std::string_view oid;
  const char* digest;
};
constexpr WeakSignature kWeakSignatures[] = {
    {"\x2a\x86\x48\x86\xf7\x0d\x01\x01\x05", "SHA-1"},  // sha1WithRSAEncryption
    {"\x2a\x86\x48\xce\x3d\x04\x01", "SHA-1"},          // ecdsa-with-SHA1
    {"\x2a\x86\x48\xce\x38\x04\x03", "SHA-1"},          // dsa-with-sha1
    {"\x2b\x0e\x03\x02\x1d", "SHA-1"},                  // sha1WithRSA (OIW)
    {"\x2a\x86\x48\x86\xf7\x0d\x01\x01\x04", "MD5"},    // md5WithRSAEncryption
};

// One DER element: its tag, and its content's place in the text.
struct Element {
  unsigned char tag = 0;
  std::size_t content = 0;
  std::size_t length = 0;
  std::size_t end() const { return content + length; }
};

// The element that begins at at in der; none when it does not fit.
std::optional<Element> ReadElement(std::string_view der, std::size_t at) {
  if (at + 2 > der.size()) return std::nullopt;
  Element element;
  element.tag = static_cast<unsigned char>(der[at]);
  std::size_t length = static_cast<unsigned char>(der[at + 1]);
  std::size_t next = at + 2;
  if (length & 0x80) {
    const std::size_t bytes = length & 0x7f;
    if (bytes == 0 || bytes > 4 || next + bytes > der.size()) return std::nullopt;
    length = 0;
    for (std::size_t i = 0; i < bytes; ++i)
      length = (length << 8) | static_cast<unsigned char>(der[next + i]);
    next += bytes;
  }
  if (length > der.size() - next) return std::nullopt;
  element.content = next;
  element.length = length;
  return element;
}

// The object identifier of the certificate's signature algorithm:
// Certificate ::= SEQUENCE { tbsCertificate, signatureAlgorithm
// AlgorithmIdentifier ::= SEQUENCE { algorithm OBJECT IDENTIFIER, ... },
// signatureValue } (RFC 5280, section 4.1).
std::optional<std::string_view> SignatureAlgorithm(std::string_view der) {
  constexpr unsigned char kSequence = 0x30;
  constexpr unsigned char kObjectIdentifier = 0x06;
  const std::optional<Element> certificate = ReadElement(der, 0);
  if (!certificate || certificate->tag != kSequence) return std::nullopt;
  const std::optional<Element> signed_part = ReadElement(der, certificate->content);
  if (!signed_part || signed_part->tag != kSequence) return std::nullopt;
  const std::optional<Element> algorithm = ReadElement(der, signed_part->end());
  if (!algorithm || algorithm->tag != kSequence) return std::nullopt;
  const std::optional<Element> oid = ReadElement(der, algorithm->content);
  if (!oid || oid->tag != kObjectIdentifier || oid->end() > algorithm->end()) return std::nullopt;
  return der.substr(oid->content, oid->length);
}

std::string KeyWeakness(const QSslKey& key) {
  if (key.isNull()) return {};
  const int bits = key.length();
  const char* kind = nullptr;
  int least = kLeastFieldKeyBits;
  switch (key.algorithm()) {
    case QSsl::Rsa:
      kind = "RSA";
      break;
    case QSsl::Dsa:
      kind = "DSA";
      break;
    case QSsl::Dh:
      kind = "DH";
      break;
    case QSsl::Ec:
      kind = "EC";
      least = kLeastCurveKeyBits;
      break;
    case QSsl::Opaque:
      return {};
  }
  if (bits <= 0 || bits >= least) return {};
  return "key too weak (a " + std::to_string(bits) + "-bit " + kind + " key)";
}

}  // namespace

std::string CertificateWeakness(const QSslCertificate& certificate) {
  if (certificate.isNull()) return {};
  std::string reasons = KeyWeakness(certificate.publicKey());
  const QByteArray der = certificate.toDer();
  const std::optional<std::string_view> algorithm =
      SignatureAlgorithm(std::string_view(der.constData(), static_cast<std::size_t>(der.size())));
  // A root's signature over itself vouches for nothing, and is not
  // checked: many trusted roots are still signed with SHA-1.
  if (algorithm && !certificate.isSelfSigned()) {
    for (const WeakSignature& weak : kWeakSignatures) {
      if (*algorithm != weak.oid) continue;
      reasons += (reasons.empty() ? "" : "; ") + std::string("signature digest too weak (") +
                 weak.digest + ")";
      break;
    }
  }
  return reasons;
}

std::string ChainWeakness(const QList<QSslCertificate>& chain) {
  for (const QSslCertificate& certificate : chain) {
    std::string weakness = CertificateWeakness(certificate);
    if (!weakness.empty()) return weakness;
  }
  return {};
}

}  // namespace vok::platform
