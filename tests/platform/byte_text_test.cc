#include "platform/byte_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vok::platform {
namespace {

TEST(ByteText, TextInTheLocalEncodingComesBackByteForByte) {
  // The tests run in the C.UTF-8 locale.
  const std::string cases[] = {"", "plain ASCII", "caf\xc3\xa9 \xe2\x82\xac",
                               std::string("a\0b", 3)};
  for (const std::string& bytes : cases) EXPECT_EQ(ToBytes(FromBytes(bytes)), bytes) << bytes;
  EXPECT_EQ(FromBytes("caf\xc3\xa9"), QStringLiteral("caf\u00e9"));
  // A byte the encoding does not allow there is not kept.
  EXPECT_EQ(ToBytes(FromBytes("caf\xe9")), "caf\xef\xbf\xbd");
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
