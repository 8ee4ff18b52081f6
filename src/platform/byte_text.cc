#include "platform/byte_text.h"

#include <QByteArray>

namespace vok::platform {
namespace {

std::string Bytes(const QByteArray& bytes) {
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

QString FromBytes(std::string_view bytes) {
  return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToBytes(const QString& text) { return Bytes(text.toLocal8Bit()); }

QString FromBytesAsLatin1(std::string_view bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToBytesAsLatin1(const QString& text) { return Bytes(text.toLatin1()); }

}  // namespace vok::platform
