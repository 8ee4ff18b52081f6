/*
 * Checks the decoders for content codings, alone and in lists, by encoding known bytes with the
 * test helpers and undoing them again. Make builds a decoder from a coding list, and DecodeAll
 * takes a body through it: each block once, then calls without input while the room was filled,
 * and Finish after the last block. A decoder carries the state of one stream, so every run starts
 * with a new one. Other tests call Decode directly where the result of a single call matters, and
 * the last one ties the codings asked for in the request headers to those that can be undone.
 */
#include "net/content_decoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/broken_body.h"
#include "net/browser_headers.h"
#include "support/encoded_bodies.h"
#include "support/loopback_server.h"

namespace vok::net {
namespace {

using namespace std::string_literals;
using testing::Encoded;

// The largest size_t, more than a call can put out, so DecodeAll makes just one call for each
// block.
constexpr std::size_t kNoBound = static_cast<std::size_t>(-1);

// Text that compresses well, then bytes that do not.
std::string Page() {
  std::string page;
  for (int i = 0; i < 2000; ++i) page += "<p>Line " + std::to_string(i) + " of the page</p>\n";
  return page + testing::AllByteValues(100000);
}

// Uses EXPECT, since the ASSERT macros return without a value and so do not fit a function with a
// result.
std::unique_ptr<ContentDecoder> Make(const std::string& coding) {
  platform::ErrorRecord error;
  std::unique_ptr<ContentDecoder> decoder = MakeContentDecoder(coding, &error);
  EXPECT_TRUE(decoder) << coding << ": " << error.text;
  return decoder;
}

// After a fault, bytes still holds what came out before it; error stays empty on success.
struct Decoded {
  bool ok = true;
  std::string bytes;
  std::string error;
};

// Feeds body in blocks of block_size, each call with room for room bytes;
// after every block, calls without input as long as the room was filled.
Decoded DecodeAll(ContentDecoder& decoder, const std::string& body, std::size_t block_size,
                  std::size_t room = kNoBound) {
  Decoded decoded;
  platform::ErrorRecord error;
  // Stops at the first failure, so Finish is not called after it and the reason of the fault is
  // kept.
  for (std::size_t at = 0; decoded.ok && at < body.size(); at += block_size) {
    std::string_view input = std::string_view(body).substr(at, block_size);
    for (;;) {
      const std::size_t before = decoded.bytes.size();
      decoded.ok = decoder.Decode(input, room, &decoded.bytes, &error);
      // The block is handed over only once. Decode reports no consumed count: the decoder keeps
      // what it could not use yet, and passing the block again would decode it twice.
      input = {};
      // A call that fills its room may have more to give; one that does not has run dry. With room
      // 777 and 2000 bytes waiting, the calls give 777, 777 and 446. The room must be above 0, or
      // this never ends the loop.
      if (!decoded.ok || decoded.bytes.size() - before < room) break;
    }
  }
  if (decoded.ok) decoded.ok = decoder.Finish(&error);
  if (!decoded.ok) {
    EXPECT_EQ(error.number, kBrokenBodyNumber);
    decoded.error = error.text;
  }
  return decoded;
}

// A list names the codings in the order they were applied, so the last one is undone first. Names
// match in either case, blanks around them and empty items are skipped, and an empty list or
// identity leaves the bytes as they are.
const char* const kCodings[] = {
    "",
    "identity",
    "gzip",
    "x-gzip",
    "GZip",
    "deflate",
    "br",
    "gzip, br",
    "br, gzip",
    "deflate,gzip ,\tbr",
    " , gzip,,identity , ",
};

TEST(ContentDecoder, UndoesEveryCodingAndListHoweverTheBlocksCutIt) {
  const std::string page = Page();
  for (const char* coding : kCodings) {
    const std::string body = Encoded(coding, page);
    // The page is well under 1 MiB, so the first size feeds the body at once. With 7, no block can
    // hold a whole gzip header of 10 bytes or trailer of 8, so both must be put together across
    // calls.
    for (const std::size_t block_size : {std::size_t{1} << 20, std::size_t{4096}, std::size_t{7}}) {
      auto decoder = Make(coding);
      const Decoded decoded = DecodeAll(*decoder, body, block_size);
      EXPECT_TRUE(decoded.ok) << coding << ": " << decoded.error;
      // Compared inside EXPECT_TRUE, so that a failure does not print both pages.
      EXPECT_TRUE(decoded.bytes == page) << coding << " in blocks of " << block_size;
    }
  }
}

TEST(ContentDecoder, TakesRawDeflateAsBrowsersDo) {
  const std::string page = Page();
  // A zlib header has two bytes. In blocks of one byte, the choice between zlib and raw deflate
  // has to wait for the second call without losing the first byte.
  for (const std::size_t block_size : {std::size_t{1}, std::size_t{4096}}) {
    auto decoder = Make("deflate");
    const Decoded decoded = DecodeAll(*decoder, testing::RawDeflate(page), block_size);
    EXPECT_TRUE(decoded.ok) << decoded.error;
    EXPECT_TRUE(decoded.bytes == page);
  }
}

TEST(ContentDecoder, GivesTheRestOfABoundedCallInTheNextCalls) {
  const std::string page = Page();
  for (const char* coding : kCodings) {
    const std::string body = Encoded(coding, page);
    // With room 1 each byte of output takes a call of its own, so a list has to keep its place in
    // every coding between calls.
    for (const std::size_t room : {std::size_t{1}, std::size_t{777}, std::size_t{100000}}) {
      auto decoder = Make(coding);
      const Decoded decoded = DecodeAll(*decoder, body, 4096, room);
      EXPECT_TRUE(decoded.ok) << coding << ": " << decoded.error;
      EXPECT_TRUE(decoded.bytes == page) << coding << " with room " << room;
    }
  }
}

TEST(ContentDecoder, StopsABombAtTheRoomGiven) {
  // 64 MiB of zeros compress to some kilobytes, twice compressed to less.
  const std::string zeros(64u << 20, '\0');
  const std::string gzip = testing::Gzip(zeros);
  const struct {
    const char* coding;
    std::string body;
  } bombs[] = {
      {"gzip", gzip},
      {"deflate", testing::ZlibDeflate(zeros)},
      {"br", testing::Brotli(zeros)},
      {"gzip, gzip", testing::Gzip(gzip)},
      {"gzip, br", testing::Brotli(gzip)},
  };
  for (const auto& [coding, body] : bombs) {
    // Guards the premise of the test: at least 64 bytes of zeros for each byte of the body.
    ASSERT_LT(body.size(), 1u << 20) << coding;
    auto decoder = Make(coding);
    std::string output;
    platform::ErrorRecord error;
    // Everything at once: the whole body in one call, room for 10000 bytes.
    ASSERT_TRUE(decoder->Decode(body, 10000, &output, &error)) << coding << ": " << error.text;
    // Exactly the room, neither more nor less. In the rows with two codings the bound has to hold
    // although the inner stream could give far more.
    EXPECT_EQ(output.size(), 10000u) << coding;
    EXPECT_EQ(output, std::string(10000, '\0')) << coding;
    // No room: nothing more comes out, however often asked.
    for (int i = 0; i < 3; ++i) {
      // A full room is no fault: the call succeeds and leaves the output as it is.
      ASSERT_TRUE(decoder->Decode({}, 0, &output, &error)) << coding;
      EXPECT_EQ(output.size(), 10000u) << coding;
    }
  }
}

TEST(ContentDecoder, FailsABrokenStreamWithItsReason) {
  const std::string page = Page();
  std::string bad_crc = testing::Gzip(page);
  // A gzip member ends with 4 bytes of CRC and 4 bytes of length. The sixth byte from the end
  // therefore lies in the CRC, and the second from the end, changed below, in the length.
  bad_crc[bad_crc.size() - 6] ^= 1;
  std::string bad_length = testing::Gzip(page);
  bad_length[bad_length.size() - 2] ^= 1;
  // Both codings broken: the inner fault lies in bytes the outer stream
  // gave before its own fault, at its end, so it is the one found.
  std::string both_broken = testing::Gzip(std::string(100, '\xff'));
  both_broken[both_broken.size() - 6] ^= 1;
  std::string bad_adler = testing::ZlibDeflate(page);
  // A zlib stream ends with its Adler-32 checksum, so the last byte is part of it.
  bad_adler.back() ^= 1;
  // The two short deflate rows turn on single bits. 0x07 has 7 in its low four bits where a zlib
  // header has 8, so it is read as raw deflate: the lowest bit marks the last block and the next
  // two, both set, give type 3. 0x78 0xbb is a valid zlib header, as 0x78bb is 30907 or 31 * 997,
  // and the bit 0x20 of its second byte asks for the dictionary.
  const struct {
    const char* coding;
    std::string body;
    std::string reason;  // what the reason begins with
  } cases[] = {
      {"gzip", "plain text, no gzip at all", "Broken gzip stream: incorrect header check"},
      {"gzip", bad_crc, "Broken gzip stream: incorrect data check"},
      {"gzip", bad_length, "Broken gzip stream: incorrect length check"},
      {"gzip", testing::ZlibDeflate(page), "Broken gzip stream: incorrect header check"},
      {"deflate", bad_adler, "Broken deflate stream: incorrect data check"},
      // Not a zlib header, so raw deflate: its first block has type 3.
      {"deflate", "\x07\x00 and so on"s, "Broken deflate stream: invalid block type"},
      // A zlib header that asks for a dictionary no one has.
      {"deflate", "\x78\xbb\x00\x00\x00\x01"s,
       "Broken deflate stream: it needs a preset dictionary"},
      {"br", std::string(100, '\xff'), "Broken br stream: invalid data ("},
      {"gzip, br", Encoded("br", "not gzip inside"), "Broken gzip stream: incorrect header check"},
      {"br, gzip", both_broken, "Broken br stream: invalid data ("},
  };
  for (const auto& [coding, body, reason] : cases) {
    for (const std::size_t block_size : {std::size_t{1} << 20, std::size_t{1}}) {
      auto decoder = Make(coding);
      const Decoded decoded = DecodeAll(*decoder, body, block_size);
      EXPECT_FALSE(decoded.ok) << coding << ": " << reason;
      // Only the beginning is compared, because the br reason goes on with a detail in
      // parentheses.
      EXPECT_TRUE(decoded.error.starts_with(reason)) << decoded.error;

      EXPECT_GT(decoded.error.size(), std::string_view("Broken br stream: ").size());
      // A spent decoder fails again the same way.
      std::string output;
      platform::ErrorRecord error;
      // The input is a sound gzip stream, so the failure can only come from the state kept since
      // the first fault.
      EXPECT_FALSE(decoder->Decode(testing::Gzip("x"), kNoBound, &output, &error));
      EXPECT_EQ(error.text, decoded.error);
      error = {};
      EXPECT_FALSE(decoder->Finish(&error));
      EXPECT_EQ(error.text, decoded.error);
    }
  }
}

TEST(ContentDecoder, ReportsAStreamCutShortAtTheEndOfTheBody) {
  const std::string page = Page();
  const struct {
    const char* coding;
    const char* reason;
  } cases[] = {
      {"gzip", "Broken gzip stream: cut short"},
      {"deflate", "Broken deflate stream: cut short"},
      {"br", "Broken br stream: cut short"},
      {"gzip, br", "Broken br stream: cut short"},
  };
  for (const auto& [coding, reason] : cases) {
    const std::string body = Encoded(coding, page);
    // One byte ends inside a gzip or zlib header. One byte short of the end, the page may be out
    // already, but the stream has not reached its end and must not pass.
    for (const std::size_t cut :
         {std::size_t{1}, std::size_t{2}, body.size() / 2, body.size() - 1}) {
      auto decoder = Make(coding);
      const Decoded decoded = DecodeAll(*decoder, body.substr(0, cut), 4096);
      EXPECT_FALSE(decoded.ok) << coding << " cut at " << cut;
      // For "gzip, br" the reason names br, the outer coding, whose stream is the one cut.
      EXPECT_EQ(decoded.error, reason) << coding << " cut at " << cut;
    }
  }
}

TEST(ContentDecoder, TakesABodyWithoutBytesAsAnEmptyPage) {
  for (const char* coding : kCodings) {
    auto decoder = Make(coding);
    // Without bytes the loop in DecodeAll does not run and Finish is the only call. A stream that
    // never began is thus told apart from one cut after its first byte.
    const Decoded decoded = DecodeAll(*decoder, "", 4096);
    EXPECT_TRUE(decoded.ok) << coding << ": " << decoded.error;
    EXPECT_EQ(decoded.bytes, "");
  }
}

TEST(ContentDecoder, ReadsGzipMembersOneAfterAnother) {
  // A gzip stream may consist of several members, whose contents are joined. The empty one in the
  // middle must not be taken for the end.
  const std::string body = testing::Gzip("first, ") + testing::Gzip("") + testing::Gzip("second");
  for (const std::size_t block_size : {std::size_t{1}, std::size_t{4096}}) {
    auto decoder = Make("gzip");
    const Decoded decoded = DecodeAll(*decoder, body, block_size);
    EXPECT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.bytes, "first, second");
  }
}

TEST(ContentDecoder, DropsWhatFollowsTheEndOfTheStream) {
  const std::string page = Page();
  // A gzip member starts with 0x1f 0x8b. A lone 0x1f leaves it open whether another member
  // follows, and the end of the body must settle that without an error. After 0x1f 0x8c it is
  // settled: no member starts there, and the sound one behind is dropped as well. The last row has
  // extra bytes behind both the inner and the outer stream.
  const struct {
    const char* coding;
    std::string body;
  } cases[] = {
      {"gzip", testing::Gzip(page) + std::string(8, '\0')},
      {"gzip", testing::Gzip(page) + "\x1f"},
      {"gzip", testing::Gzip(page) + "\x1f\x8c" + testing::Gzip("not this")},
      {"deflate", testing::ZlibDeflate(page) + "trailing bytes"},
      {"deflate", testing::RawDeflate(page) + "trailing bytes"},
      {"br", testing::Brotli(page) + "trailing bytes"},
      {"gzip, br", testing::Brotli(testing::Gzip(page) + "x") + "y"},
  };
  for (const auto& [coding, body] : cases) {
    for (const std::size_t block_size : {std::size_t{1}, std::size_t{4096}}) {
      auto decoder = Make(coding);
      const Decoded decoded = DecodeAll(*decoder, body, block_size);
      EXPECT_TRUE(decoded.ok) << coding << ": " << decoded.error;
      EXPECT_TRUE(decoded.bytes == page) << coding;
    }
  }
}

TEST(ContentDecoder, StopsDecodingAnOuterCodingOnceTheInnerOneHasEnded) {
  // The gzip member inside is followed by 64 MiB that would be dropped.
  // Once the member is over, the outer stream is not decoded further: the
  // call returns without working through the filler, and the outer
  // stream's missing last byte is never looked for.
  std::string filler(64u << 20, 'x');
  std::string body = testing::Brotli(testing::Gzip("page") + filler);
  filler.clear();
  body.pop_back();
  auto decoder = Make("gzip, br");
  std::string output;
  platform::ErrorRecord error;
  ASSERT_TRUE(decoder->Decode(body, kNoBound, &output, &error)) << error.text;
  EXPECT_EQ(output, "page");
  // The end of the inner stream decides, though the outer one has not reached its own.
  EXPECT_TRUE(decoder->AtEnd());
  EXPECT_TRUE(decoder->Finish(&error)) << error.text;
}

TEST(MakeContentDecoder, RefusesCodingsItDoesNotKnow) {
  // The reason quotes the name in lower case and cuts it after 40 characters. A parameter such as
  // ";q=1" counts as part of the name, and one unknown name refuses the whole list.
  const struct {
    std::string content_encoding;
    std::string reason;
  } cases[] = {
      {"compress", "Unknown content coding \"compress\""},
      {"gzip, zstd", "Unknown content coding \"zstd\""},
      {"GZIP;q=1", "Unknown content coding \"gzip;q=1\""},
      {std::string(100, 'z'), "Unknown content coding \"" + std::string(40, 'z') + "...\""},
      {"gzip,gzip,gzip,gzip,gzip,gzip", "More than 5 content codings"},
  };
  for (const auto& [content_encoding, reason] : cases) {
    platform::ErrorRecord error;
    EXPECT_FALSE(MakeContentDecoder(content_encoding, &error)) << content_encoding;
    EXPECT_EQ(error.text, reason);
    EXPECT_EQ(error.number, kUnknownCodingNumber);
  }
  // Six items, but identity needs no decoder and does not count towards the limit of 5.
  EXPECT_TRUE(Make("gzip, gzip, gzip, gzip, gzip, identity"));
}

TEST(BrowserHeaderLines, AreHeaderLinesThatAskForTheCodingsDecodedHere) {
  std::vector<std::string> names;
  std::string_view lines = kBrowserHeaderLines;
  std::string_view accept_encoding;
  for (;;) {
    const std::size_t end = lines.find("\r\n");
    const std::string_view line = lines.substr(0, end);
    const std::size_t colon = line.find(": ");
    // Also keeps the constant from ending in CR LF: the loop would then take one more turn with an
    // empty line, which has no colon.
    ASSERT_NE(colon, std::string_view::npos) << line;
    ASSERT_GT(colon, 0u) << line;
    EXPECT_EQ(line.find_first_of("\r\n"), std::string_view::npos);
    names.emplace_back(line.substr(0, colon));
    if (names.back() == "Accept-Encoding") accept_encoding = line.substr(colon + 2);
    if (end == std::string_view::npos) break;
    lines.remove_prefix(end + 2);
  }
  // Compares the whole list, so a header added, dropped or moved shows up here.
  EXPECT_EQ(names, (std::vector<std::string>{"Accept", "Accept-Language", "Accept-Encoding"}));
  EXPECT_EQ(accept_encoding, "gzip, deflate, br");
  // Every coding asked for is one a decoder undoes.
  std::string_view codings = accept_encoding;
  for (;;) {
    const std::size_t comma = codings.find(", ");
    const std::string coding(codings.substr(0, comma));
    auto decoder = Make(coding);
    ASSERT_TRUE(decoder);
    const Decoded decoded = DecodeAll(*decoder, Encoded(coding, "asked for"), 4096);
    // The round trip shows that the name is not just accepted but undone, so a coding added to the
    // header needs a decoder as well.
    EXPECT_EQ(decoded.bytes, "asked for") << coding;
    if (comma == std::string_view::npos) break;
    codings.remove_prefix(comma + 2);
  }
}

}  // namespace
}  // namespace vok::net
