/*
 * Drives the decoder of chunked bodies with good, malformed and unfinished input and checks the
 * data given out, the bytes consumed, the done state and the error text. Feed runs a list of
 * blocks through one new decoder, and Bytes and Cuts make such lists, so that a block border falls
 * at every place of a body. The table kBodies serves three tests: for bodies alone, with another
 * answer behind them, and cut short. Faults in the bytes come from Decode, while a missing end can
 * only be told by Finish.
 */
#include "net/chunked_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/loopback_server.h"

namespace vok::net {
namespace {

using namespace std::string_literals;

struct Outcome {
  bool ok = true;
  std::string data;
  std::size_t consumed = 0;  // of all blocks together
  // Asked after the last block fed, also when that block failed.
  bool done = false;
  std::string error;
};

// Feeds blocks one after another, as the connection would, until one
// fails.
Outcome Feed(const std::vector<std::string>& blocks) {
  ChunkedDecoder decoder;
  Outcome outcome;
  for (const std::string& block : blocks) {
    std::size_t consumed = 0;
    platform::ErrorRecord error;
    // The output of all blocks gathers in the one string, as Decode appends to it. The consumed
    // count is set anew by each call, hence the sum in the next line.
    outcome.ok = decoder.Decode(block, &outcome.data, &consumed, &error);
    outcome.consumed += consumed;
    if (!outcome.ok) {
      EXPECT_EQ(error.number, kBrokenBodyNumber);
      outcome.error = error.text;
      break;
    }
  }
  outcome.done = decoder.Done();
  return outcome;
}

// body as blocks of one byte each.
std::vector<std::string> Bytes(const std::string& body) {
  std::vector<std::string> bytes;
  // Builds a string of length one from c, so a NUL byte becomes a block too and not an empty
  // string.
  for (const char c : body) bytes.emplace_back(1, c);
  return bytes;
}

// body cut into two blocks at every place, and into single bytes.
std::vector<std::vector<std::string>> Cuts(const std::string& body) {
  std::vector<std::vector<std::string>> cuts;
  // Runs up to body.size() itself, so the first and the last cut have an empty block, which must
  // change nothing. The 5 bytes of "0\r\n\r\n" give 6 cuts, and with the single bytes 7 lists.
  for (std::size_t at = 0; at <= body.size(); ++at)
    cuts.push_back({body.substr(0, at), body.substr(at)});
  cuts.push_back(Bytes(body));
  return cuts;
}

// Each body ends exactly with its closing empty line: the tests compare the consumed count with
// its size and take every shorter prefix as unfinished. In the last row the six data bytes look
// like a last chunk themselves, and only the count tells them apart; the s suffix keeps the NUL
// from ending the literal.
const struct {
  const char* what;
  std::string body;
  std::string data;
} kBodies[] = {
    {"one chunk", "5\r\nhello\r\n0\r\n\r\n", "hello"},
    {"several, hex in both cases", "a\r\n0123456789\r\nB\r\nabcdefghijk\r\n1\r\n!\r\n0\r\n\r\n",
     "0123456789abcdefghijk!"},
    {"no chunk before the last", "0\r\n\r\n", ""},
    {"leading zeros", "00000000000000000000003\r\nabc\r\n000\r\n\r\n", "abc"},
    {"bare LF line ends", "3\nabc\n0\n\n", "abc"},
    {"mixed line ends", "3\r\nabc\n2\nde\r\n0\n\r\n", "abcde"},
    {"extensions", "3;name=value;flag;q=\"a \\\"b\\\" \x80\"\r\nabc\r\n0;last\r\n\r\n", "abc"},
    {"blanks around extensions", "3 ;\ta = b ; c\t\r\nabc\r\n0 \r\n\r\n", "abc"},
    {"trailers", "2\r\nhi\r\n0\r\nExpires: never\r\nX-Sum:\r\nY: a: b \x01\r\n\r\n", "hi"},
    {"line ends and a NUL in the data", "6\r\n\r\n0\r\n\0\r\n0\r\n\r\n"s, "\r\n0\r\n\0"s},
};

TEST(ChunkedDecoder, DecodesBodiesHoweverTheBlocksCutThem) {
  for (const auto& body : kBodies) {
    for (const auto& blocks : Cuts(body.body)) {
      const Outcome outcome = Feed(blocks);
      ASSERT_TRUE(outcome.ok) << body.what << ": " << outcome.error;
      EXPECT_EQ(outcome.data, body.data) << body.what;
      EXPECT_EQ(outcome.consumed, body.body.size()) << body.what;
      EXPECT_TRUE(outcome.done) << body.what;
    }
  }
}

TEST(ChunkedDecoder, LeavesTheBytesAfterTheBodyToTheNextAnswer) {
  const std::string next = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
  for (const auto& body : kBodies) {
    const std::string stream = body.body + next;
    for (const auto& blocks : Cuts(stream)) {
      const Outcome outcome = Feed(blocks);
      ASSERT_TRUE(outcome.ok) << body.what;
      EXPECT_EQ(outcome.data, body.data) << body.what;
      // Blocks that start behind the body's end are still accepted but add 0 to the sum, so the
      // caller can tell where the next answer begins.
      EXPECT_EQ(outcome.consumed, body.body.size()) << body.what;
      EXPECT_TRUE(outcome.done) << body.what;
    }
  }
}

TEST(ChunkedDecoder, PassesLargeChunksThroughWhole) {
  const std::string data = testing::AllByteValues(1 << 20);
  // Sizes are hexadecimal: 100000 is 1048576, the same as 1 << 20.
  const std::string body = "100000\r\n" + data + "\r\n0\r\n\r\n";
  std::vector<std::string> blocks;
  // The size line takes 8 bytes, so the first block carries 4088 bytes of data, the next 255
  // nothing but data, and the last one 8 bytes of data and the 7 that end the body.
  for (std::size_t at = 0; at < body.size(); at += 4096) blocks.push_back(body.substr(at, 4096));
  const Outcome outcome = Feed(blocks);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.data, data);
  EXPECT_TRUE(outcome.done);
}

TEST(ChunkedDecoder, FailsMalformedBodiesWithTheirReason) {
  // Has no line end, so the limit must strike while the line is still being read.
  const std::string long_extension = "1;" + std::string(ChunkedDecoder::kMaxSizeLine, 'a');
  std::string long_trailers = "0\r\n";
  while (long_trailers.size() <= ChunkedDecoder::kMaxTrailerSection)
    long_trailers += "X-Filler: " + std::string(100, 'y') + "\r\n";
  // Some rows sit on a border. "0x3" reads as size 0 followed by a bad x. 8000000000000000 is
  // 2^63, one more than a signed 64-bit length holds, and 10000000000000000 is 2^64, which would
  // wrap round to 0 in 64 bits.
  const struct {
    std::string body;
    std::string reason;
  } cases[] = {
      {"x\r\n", "no chunk size"},
      {"\r\n", "no chunk size"},
      {";a\r\n", "no chunk size"},
      {" 3\r\n", "no chunk size"},
      {"-3\r\n", "no chunk size"},
      {"3x\r\nabc\r\n", "bad byte after the chunk size"},
      {"0x3\r\nabc\r\n", "bad byte after the chunk size"},
      {"3 4\r\n", "bad chunk extension"},
      {"3;\r\n", "bad chunk extension"},
      {"3;=b\r\n", "bad chunk extension"},
      {"3;a=\r\n", "bad chunk extension"},
      {"3;a b\r\n", "bad chunk extension"},
      {"3;a=b c\r\n", "bad chunk extension"},
      {"3;a=\"b\r\n", "bad chunk extension"},
      {"3;a=\"b\"c\r\n", "bad chunk extension"},
      {"3;a=@\r\n", "bad chunk extension"},
      {"3\rabc", "CR without LF in a size line"},
      {"3\r\nabcd\r\n", "no line end after the chunk data"},
      {"3\r\nabc\r0\r\n", "no line end after the chunk data"},
      {"3\r\nabc0\r\n\r\n", "no line end after the chunk data"},
      {"0\r\nno colon\r\n\r\n", "bad trailer line"},
      {"0\r\n folded: x\r\n\r\n", "bad trailer line"},
      {"0\r\n: x\r\n\r\n", "bad trailer line"},
      {"0\r\nA: b\rc\r\n\r\n", "CR without LF in a trailer line"},
      {"0\r\n\rx", "CR without LF after the trailers"},
      {"8000000000000000\r\n", "chunk size too large"},
      {"10000000000000000\r\n", "chunk size too large"},
      {"ffffffffffffffffffffffff\r\n", "chunk size too large"},
      {long_extension, "chunk size line too long"},
      {long_trailers, "trailer section too long"},
  };
  for (const auto& [body, reason] : cases) {
    const std::string expected = "Malformed chunked body: " + reason;
    // The reason must be the same whether the fault arrives in one block or byte by byte.
    for (const auto& blocks : {std::vector<std::string>{body}, Bytes(body)}) {
      const Outcome outcome = Feed(blocks);
      EXPECT_FALSE(outcome.ok) << body;
      EXPECT_EQ(outcome.error, expected) << body;
    }
    // The decoder stays failed.
    ChunkedDecoder decoder;
    std::string data;
    std::size_t consumed = 0;
    platform::ErrorRecord error;
    decoder.Decode(body, &data, &consumed, &error);
    // Cleared so that the text compared below comes from the second call and not from the first.
    error = {};
    EXPECT_FALSE(decoder.Decode("0\r\n\r\n", &data, &consumed, &error));
    EXPECT_EQ(consumed, 0u);
    EXPECT_EQ(error.text, expected);
    error = {};
    EXPECT_FALSE(decoder.Finish(&error));
    EXPECT_EQ(error.text, expected);
  }
}

TEST(ChunkedDecoder, KeepsTheDataBeforeAFault) {
  // The fault is the X, where the line end after "de" must stand. By then the data of both chunks
  // has been given out, and the failure does not take it back.
  const Outcome outcome = Feed({"3\r\nabc\r\n2\r\nde", "X"});
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.data, "abcde");
}

TEST(ChunkedDecoder, TakesTheLargestSizeASignedLengthHolds) {
  // 2^63 - 1, one less than the smallest size refused above. The chunk is only announced: its data
  // is passed on as it comes, without waiting for the rest.
  const Outcome outcome = Feed({"7fffffffffffffff\r\nabc"});
  EXPECT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.data, "abc");
  EXPECT_FALSE(outcome.done);
}

TEST(ChunkedDecoder, ReportsABodyCutShortWhenTheConnectionCloses) {
  for (const auto& body : kBodies) {
    // Size 0 counts as cut short too, since even an empty body needs its last chunk.
    for (std::size_t size = 0; size < body.body.size(); ++size) {
      ChunkedDecoder decoder;
      std::string data;
      std::size_t consumed = 0;
      platform::ErrorRecord error;
      ASSERT_TRUE(decoder.Decode(body.body.substr(0, size), &data, &consumed, &error));
      EXPECT_EQ(consumed, size);
      EXPECT_FALSE(decoder.Finish(&error)) << body.what << " cut at " << size;
      EXPECT_EQ(error.text, "Malformed chunked body: cut short before its end");
      EXPECT_EQ(error.number, kBrokenBodyNumber);
    }
    ChunkedDecoder decoder;
    std::string data;
    std::size_t consumed = 0;
    platform::ErrorRecord error;
    ASSERT_TRUE(decoder.Decode(body.body, &data, &consumed, &error));
    EXPECT_TRUE(decoder.Finish(&error)) << body.what;
  }
}

TEST(ChunkedDecoder, TakesNothingOnceDone) {
  ChunkedDecoder decoder;
  std::string data;
  std::size_t consumed = 0;
  platform::ErrorRecord error;
  ASSERT_TRUE(decoder.Decode("1\r\na\r\n0\r\n\r\n", &data, &consumed, &error));
  ASSERT_TRUE(decoder.Done());
  // Bytes after the end are no error: the call succeeds, and consumed goes from 11 back to 0.
  EXPECT_TRUE(decoder.Decode("1\r\nb\r\n", &data, &consumed, &error));
  EXPECT_EQ(consumed, 0u);
  EXPECT_EQ(data, "a");
}

}  // namespace
}  // namespace vok::net
