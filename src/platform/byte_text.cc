#include "platform/byte_text.h"

#include <QByteArray>

namespace vok::platform {
namespace {

// Where the bytes that are not UTF-8 go: U+DC80 to U+DCFF, since a byte
// below 0x80 is always valid on its own.
constexpr char16_t kEscapeBase = 0xDC00;

std::string Bytes(const QByteArray& bytes) {
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at the start of bytes (RFC 3629: no
// overlong forms, no surrogates, nothing past U+10FFFF) and its code point in
// *code; 0 when the first byte starts none.
std::size_t ValidSequence(std::string_view bytes, char32_t* code) {
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  if (b0 < 0x80) {
    *code = b0;
    return 1;
  }
  std::size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, value = b0 & 0x1F, least = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, value = b0 & 0x0F, least = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, value = b0 & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (!IsContinuation(b)) return 0;
    value = (value << 6) | (b & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *code = value;
  return length;
}

bool IsEscape(char16_t c) { return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF; }

}  // namespace

QString FromBytes(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  while (!bytes.empty()) {
    char32_t code = 0;
    std::size_t length = ValidSequence(bytes, &code);
    if (length == 0) {
      text.append(QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[0]))));
      length = 1;
    } else if (code < 0x10000) {
      text.append(QChar(static_cast<char16_t>(code)));
    } else {
      text.append(QChar(QChar::highSurrogate(code)));
      text.append(QChar(QChar::lowSurrogate(code)));
    }
    bytes.remove_prefix(length);
  }
  return text;
}

std::string ToBytes(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  qsizetype run = 0;  // where the characters not yet written begin
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    // A low surrogate right after a high one is half of a character.
    const bool paired = i > 0 && QChar::isHighSurrogate(text.at(i - 1).unicode());
    if (!IsEscape(c) || paired) continue;
    bytes += Bytes(QStringView(text).sliced(run, i - run).toUtf8());
    bytes += static_cast<char>(c - kEscapeBase);
    run = i + 1;
  }
  bytes += Bytes(QStringView(text).sliced(run).toUtf8());
  return bytes;
}

QString FromBytesAsLatin1(std::string_view bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToBytesAsLatin1(const QString& text) { return Bytes(text.toLatin1()); }

}  // namespace vok::platform
