#include "platform/byte_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vok::platform {
namespace {

TEST(ByteText, EveryByteSequenceComesBackByteForByte) {
  std::string every;
  for (int byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
  const std::string cases[] = {
      "",
      "plain ASCII",
      std::string("a\0b", 3),
      "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",  // valid UTF-8 up to four bytes
      "caf\xe9",                                    // Latin-1
      "\xc0\xaf \xe0\x80\xaf",                      // overlong forms
      "\xed\xa0\x80\xed\xb2\x80",                   // surrogates written as UTF-8
      "\xf4\x90\x80\x80 \xf8\x88\x80\x80\x80",      // past U+10FFFF
      "\xe2\x82",                                   // cut short at the end
      "\xe2\x82x \x80\xbf",                         // cut short; lone continuations
      "\xf0\x9f\x98\x80\xe9",                       // a pair, then a byte
      every,
  };
  for (const std::string& bytes : cases) EXPECT_EQ(ToBytes(FromBytes(bytes)), bytes) << bytes;
}

TEST(ByteText, ValidUtf8IsReadAsTextAndOtherBytesAsEscapes) {
  EXPECT_EQ(FromBytes("caf\xc3\xa9 \xf0\x9f\x98\x80"),
            QString::fromUtf8("caf\xc3\xa9 \xf0\x9f\x98\x80"));
  EXPECT_EQ(ToBytes(QString::fromUtf8("\xe2\x82\xac")), "\xe2\x82\xac");
  const QString latin1 = FromBytes("caf\xe9!");
  ASSERT_EQ(latin1.size(), 5);
  EXPECT_EQ(latin1.at(3).unicode(), 0xDCE9);
  // Characters typed around an escaped byte leave it as it was.
  QString edited = latin1;
  edited.insert(0, QStringLiteral("\u00e0 "));
  edited.append(QStringLiteral("x"));
  EXPECT_EQ(ToBytes(edited), "\xc3\xa0 caf\xe9!x");
  // A lone surrogate that no byte stands for is no byte.
  EXPECT_EQ(ToBytes(QString(QChar(0xD800))), "?");
  EXPECT_EQ(ToBytes(QString(QChar(0xDC41))), "?");
}

TEST(ByteText, TheLatin1CarrierKeepsEveryByte) {
  std::string every;
  for (int byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
  EXPECT_EQ(ToBytesAsLatin1(FromBytesAsLatin1(every)), every);
  EXPECT_EQ(FromBytesAsLatin1("\xe9").at(0).unicode(), 0xe9);
  EXPECT_EQ(ToBytesAsLatin1(QStringLiteral("\u20ac")), "?");
}

}  // namespace
}  // namespace vok::platform
