#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace vok::platform {

// The one conversion between the core's texts, which are bytes handled byte
// for byte, and Qt's QString, which the controls, dialogs, file names,
// process errors and settings files of Qt hold.
//
// The bytes are read in the local 8-bit encoding, UTF-8 on POSIX, and
// written back in it. Text that is valid in it comes back byte for byte; a
// byte that is not (the 0xE9 of a Latin-1 "é") becomes U+FFFD and comes back
// as that character's three bytes.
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
