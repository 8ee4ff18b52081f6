#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace vok::platform {

// The one conversion vok and vok-cli make between the core's texts, which
// are bytes handled byte for byte, and Qt's QString, which the controls,
// dialogs, file names, process, socket and TLS errors and settings files of
// Qt hold.
//
// The bytes are read as UTF-8, and every byte sequence comes back from
// ToBytes(FromBytes(bytes)) unchanged. A byte that is not part of valid UTF-8
// (the 0xE9 of a Latin-1 "é") becomes the lone low surrogate U+DC00 + byte,
// which no valid text holds: a control shows it as the replacement glyph, and
// ToBytes turns it back into the byte, so a text read from a file keeps such
// bytes through a field, however the user edits the characters around them.
// Every other character goes out as UTF-8; a lone surrogate that FromBytes
// cannot have made goes out as "?".
QString FromBytes(std::string_view bytes);
std::string ToBytes(const QString& text);

// Bytes handed through a Qt interface that only carries text along (the
// command-line parser): every byte becomes the character of the same number
// and back, so any byte sequence comes back unchanged, valid text or not. A
// character past U+00FF, which no byte gives, comes back as "?". Not for text
// a user reads: bytes past ASCII would show as Latin-1 characters.
QString FromBytesAsLatin1(std::string_view bytes);
std::string ToBytesAsLatin1(const QString& text);

}  // namespace vok::platform
