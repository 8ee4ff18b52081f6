#include "output/page_receiver.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "net/answer_head.h"
#include "output/page_body.h"
#include "platform/leading_number.h"
#include "support/encoded_bodies.h"
#include "support/file_size_limit.h"
#include "support/scripted_block_receiver.h"
#include "support/temp_dir.h"

namespace vok::output {
namespace {

using testing::FileExists;
using testing::FileSizeLimit;
using testing::ReadFile;
using testing::ScriptedBlockReceiver;
using testing::TempDir;
using testing::WriteFile;

const std::string kUrl = "http://www.example.com/page.html";
const std::string kTop = "<A HREF=\"" + kUrl + "\"><b>Original File</b></A><br><br>\r\n";
const std::string kBottom = "<br><br><A HREF=\"" + kUrl + "\"><b>Original File</b></A>\r\n";
const std::string kHeader = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n";
constexpr int kTimeout = 1234;

// One reception into a fresh file of a temporary directory.
struct Reception {
  TempDir dir;
  ScriptedBlockReceiver connection;
  std::vector<std::string> connection_blocks;
  PageRequest request;
  platform::ErrorRecord error;
  bool ok = false;

  // Placement 2 (no link line) unless a case is about the link lines.
  explicit Reception(std::vector<std::string> blocks, std::string limit = "1000000",
                     int placement = 2)
      : connection(blocks), connection_blocks(std::move(blocks)) {
    request.file_name = dir.File("prefix0.htm");
    request.timeout_ms = kTimeout;
    request.url = kUrl;
    request.byte_limit_text = std::move(limit);
    request.link_placement = placement;
  }
  bool Run() {
    ok = ReceivePageToFile(connection, request, &error);
    return ok;
  }
  std::string Stored() const { return ReadFile(request.file_name); }
};

struct CutCase {
  const char* name;
  std::vector<std::string> blocks;
  std::string stored;
};

TEST(ReceivePageToFile, CutsTheHeaderWhereverItsBlankLineFalls) {
  const CutCase cases[] = {
      {"header and body in one block", {kHeader + "<html>body"}, "<html>body"},
      {"header ends exactly at a block end", {kHeader, "body1", "body2"}, "body1body2"},
      {"separator split across blocks, later blank line",
       {"HTTP/1.0 200 OK\r\n\r", "\nkept", "kept\r\n\r\nkept", "tail"},
       "keptkept\r\n\r\nkepttail"},
      {"separator split across blocks, no later blank line",
       {"HTTP/1.0 200 OK\r\n\r", "\n<html>body"},
       "<html>body"},
      {"separator split in its middle", {"HTTP/1.0 200 OK\r\n", "\r\nbody"}, "body"},
      {"separator over four blocks", {"HTTP/1.0 200 OK\r", "\n", "\r", "\nbody"}, "body"},
      {"LF LF split across blocks", {"HTTP/1.0 200 OK\nA: b\n", "\nbody"}, "body"},
      {"separator at the start of a block", {"HTTP/1.0 200 OK", "\r\n\r\nbody"}, "body"},
      {"LF-only header", {"HTTP/1.0 200 OK\nA: b\n\nbody"}, "body"},
      {"CR LF CR LF wins over an earlier LF LF", {"HTTP/1.0 200 OK\n\nA: b\r\n\r\nbody"}, "body"},
      {"no blank line at all", {"HTTP/1.0 200 OK\r\nA: b\r\n", "more header"}, ""},
      {"body in three blocks", {kHeader + "one", "two", "three"}, "onetwothree"},
      {"blank lines in the body are kept", {kHeader + "a", "b\r\n\r\nc\n\nd"}, "ab\r\n\r\nc\n\nd"},
      {"empty response", {}, ""},
  };
  for (const auto& c : cases) {
    Reception r(c.blocks);
    EXPECT_TRUE(r.Run()) << c.name;
    EXPECT_EQ(r.Stored(), c.stored) << c.name;
    EXPECT_EQ(r.connection.close_count(), 1) << c.name;
    EXPECT_EQ(r.connection.timeouts(), std::vector<int>{kTimeout}) << c.name;
    EXPECT_EQ(r.connection.receive_count(), c.blocks.size() + 1) << c.name;
  }
}

// However the network cuts the stream, the file holds the body as it was
// sent: a link, a character of several bytes and a binary file split
// between blocks come out whole.
TEST(ReceivePageToFile, StoresTheBodyByteForByteWhereverTheBlocksEnd) {
  std::string binary;
  for (int i = 0; i < 3 * 256; ++i) binary += static_cast<char>(i % 256);
  struct Case {
    const char* name;
    std::vector<std::string> blocks;
    std::string body;
  };
  const Case cases[] = {
      {"a link cut inside its tag",
       {kHeader + "<a hr", "ef=\"http://a.example/x\">x</a>"},
       "<a href=\"http://a.example/x\">x</a>"},
      {"a character of three bytes cut after its first",
       {kHeader + "caf\xE2", "\x82\xAC"},
       "caf\xE2\x82\xAC"},
      {"a binary file in blocks of 100 bytes",
       {kHeader + binary.substr(0, 100), binary.substr(100, 100), binary.substr(200)},
       binary},
  };
  for (const auto& c : cases) {
    Reception r(c.blocks, "1000000", 1);
    EXPECT_TRUE(r.Run()) << c.name;
    EXPECT_EQ(r.Stored(), c.body + kBottom) << c.name;
  }
}

TEST(ReceivePageToFile, LinkLineAtTheTopOrBottomAsPlaced) {
  struct Case {
    int at_start;
    int at_end;  // the placement once the page is complete
    std::string stored;
  };
  const Case cases[] = {
      {0, 0, kTop + "body"},
      {1, 1, "body" + kBottom},
      {2, 2, "body"},
      // A switch during the reception: the top line was written at the
      // start, the bottom one follows the placement at the end.
      {0, 1, kTop + "body" + kBottom},
      {1, 2, "body"},
  };
  for (const auto& c : cases) {
    Reception r({kHeader + "body"}, "1000000", c.at_start);
    r.request.link_placement_now = [&c] { return c.at_end; };
    EXPECT_TRUE(r.Run()) << c.at_start << c.at_end;
    EXPECT_EQ(r.Stored(), c.stored) << c.at_start << c.at_end;
  }
  // Without a reading at the end, the placement at the start holds.
  Reception r({kHeader + "body"}, "1000000", 1);
  EXPECT_TRUE(r.Run());
  EXPECT_EQ(r.Stored(), "body" + kBottom);
}

TEST(ReceivePageToFile, WhatWasReceivedIsInTheFileWheneverAReceiveMustWait) {
  // Blocks 1 and 2 are the rest of the read that brought block 0; block 3
  // and the close need the network again.
  Reception r({kHeader + "a", "b", "c", "d"}, "1000000", 1);
  r.connection.SetAtHand({false, true, true, false, false});
  std::vector<std::string> seen;
  r.connection.OnReceive([&] { seen.push_back(r.Stored()); });
  EXPECT_TRUE(r.Run());
  const std::vector<std::string> expected = {"", "", "", "abc", "abcd"};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(r.Stored(), "abcd" + kBottom);
}

TEST(ReceivePageToFile, ErrorsWhileGatheringStillFailThePage) {
  // Every block at hand: the pieces reach the system only at the close.
  Reception r({kHeader + "a", "b"}, "1000000", 1);
  r.connection.SetAtHand({true, true, true});
  const FileSizeLimit full(0);
  EXPECT_FALSE(r.Run());
  EXPECT_EQ(r.error.number, EFBIG);
  EXPECT_EQ(r.connection.close_count(), 0);
}

TEST(ReceivePageToFile, NoLinkBackOnAFailedPage) {
  Reception r({kHeader + "body", "more"}, "1000000", 1);
  r.connection.FailAfterBlocks("Connection reset by peer", 104);
  EXPECT_FALSE(r.Run());
  EXPECT_EQ(r.Stored().find("Original File"), std::string::npos);
}

// The name was free when the counter chose it; whatever took it since, a
// file or a link, is left alone and the page fails.
TEST(ReceivePageToFile, ANameTakenMeanwhileFailsThePageAndIsLeftAlone) {
  Reception r({kHeader + "new"});
  WriteFile(r.dir.File("elsewhere"), "kept");
  for (const bool link : {false, true}) {
    std::filesystem::remove(r.request.file_name);
    if (link)
      std::filesystem::create_symlink(r.dir.File("elsewhere"), r.request.file_name);
    else
      WriteFile(r.request.file_name, "an old and longer content");
    EXPECT_FALSE(r.Run()) << link;
    EXPECT_EQ(r.error.text, std::strerror(EEXIST)) << link;
    EXPECT_EQ(r.Stored(), link ? "kept" : "an old and longer content");
    EXPECT_EQ(r.connection.receive_count(), 0u);
  }
  EXPECT_EQ(ReadFile(r.dir.File("elsewhere")), "kept");
}

struct LimitCase {
  std::string limit;
  std::vector<std::string> blocks;
  std::string stored;
  std::size_t receives;  // reading stops after this many
};

TEST(ReceivePageToFile, StopsAtTheAllowance) {
  const LimitCase cases[] = {
      // Reached inside a piece: its first part is written, the rest unread.
      {"5", {kHeader + "abcdefgh", "never read"}, "abcde", 1},
      {"5", {kHeader + "abc", "defgh", "never read"}, "abcde", 2},
      // A piece that exactly fills the allowance ends the reading.
      {"3", {kHeader + "abc", "never read"}, "abc", 1},
      {"6", {kHeader + "abc", "def", "never read"}, "abcdef", 2},
      // The leading-number rule, halves to even.
      {" \t4 bytes", {kHeader + "abcdefgh"}, "abcd", 1},
      {"2.5", {kHeader + "abcdefgh"}, "ab", 1},
      {"3.5", {kHeader + "abcdefgh"}, "abcd", 1},
      {"1e1", {kHeader + "abcdefghijkl"}, "abcdefghij", 1},
      // Negative: no body at all, not even a CR LF, and the page is stored.
      {"-5", {kHeader + "body", "never read"}, "", 1},
      {"-1", {kHeader, "body", "never read"}, "", 2},
  };
  for (const auto& c : cases) {
    Reception r(c.blocks, c.limit);
    EXPECT_TRUE(r.Run()) << c.limit;
    EXPECT_EQ(r.Stored(), c.stored) << c.limit;
    EXPECT_EQ(r.connection.receive_count(), c.receives) << c.limit;
    EXPECT_EQ(r.connection.close_count(), 1) << c.limit;
  }
}

TEST(ReceivePageToFile, ZeroEmptyOrNoNumberAllowsAMillionBytes) {
  const std::string piece(4000, 'x');
  std::vector<std::string> blocks{kHeader};
  for (int i = 0; i < 251; ++i) blocks.push_back(piece);  // one piece more than fits
  std::string stored;
  for (int i = 0; i < 250; ++i) stored += piece;
  for (const std::string limit : {"0", "", "none", "  0.4", "1000000"}) {
    Reception r(blocks, limit);
    EXPECT_TRUE(r.Run()) << '"' << limit << '"';
    EXPECT_EQ(r.Stored(), stored) << '"' << limit << '"';
    EXPECT_EQ(r.connection.receive_count(), 251u) << '"' << limit << '"';
  }
}

// The box holds ten characters: 9999999999 is a limit like any other.
TEST(ReceivePageToFile, ALimitBeyondThirtyTwoBitsIsHonoured) {
  for (const std::string limit : {"2147483648", "9999999999", "1e10"}) {
    Reception r({kHeader + "body", "more"}, limit);
    EXPECT_TRUE(r.Run()) << limit << ": " << r.error.text;
    EXPECT_EQ(r.Stored(), "bodymore") << limit;
  }
  // Negative keeps its meaning, however large: no body at all.
  Reception negative({kHeader + "body"}, "-9999999999", 1);
  EXPECT_TRUE(negative.Run());
  EXPECT_EQ(negative.Stored(), kBottom);
}

TEST(ReceivePageToFile, LimitBeyondSixtyFourBitsFailsAfterTheFirstReceive) {
  for (const std::string limit : {"1e19", "-1e19", "9e99"}) {
    Reception r({kHeader + "body", "more"}, limit, 0);
    EXPECT_FALSE(r.Run()) << limit;
    EXPECT_EQ(r.error.text, platform::kOverflowText) << limit;
    EXPECT_EQ(r.error.number, platform::kOverflowNumber) << limit;
    EXPECT_EQ(r.connection.receive_count(), 1u) << limit;
    EXPECT_EQ(r.connection.close_count(), 0) << limit;  // left to the caller
    EXPECT_FALSE(FileExists(r.request.file_name)) << limit;
  }
  Reception largest({kHeader + "body"}, "2147483647");
  EXPECT_TRUE(largest.Run());
  EXPECT_EQ(largest.Stored(), "body");
}

// A part of a page must not pass for the page: the file goes, and its
// number with it.
TEST(ReceivePageToFile, ReceiveErrorRemovesThePartOfThePage) {
  Reception r({kHeader + "part1", "part2"}, "1000000", 0);
  r.connection.FailAfterBlocks("Connection reset by peer", 104);
  EXPECT_FALSE(r.Run());
  EXPECT_EQ(r.error.text, "Connection reset by peer");
  EXPECT_EQ(r.error.number, 104);
  EXPECT_FALSE(FileExists(r.request.file_name));
  EXPECT_EQ(r.connection.receive_count(), 3u);
  EXPECT_EQ(r.connection.close_count(), 0);
}

TEST(ReceivePageToFile, FileThatCannotBeCreatedDoesNothingElse) {
  Reception r({kHeader + "body"}, "1000000", 0);
  r.request.file_name = r.dir.File("missing/prefix0.htm");
  EXPECT_FALSE(r.Run());
  EXPECT_EQ(r.error.text, std::strerror(ENOENT));
  EXPECT_EQ(r.error.number, ENOENT);
  EXPECT_FALSE(FileExists(r.request.file_name));
  EXPECT_TRUE(r.connection.timeouts().empty());
  EXPECT_EQ(r.connection.receive_count(), 0u);
  EXPECT_EQ(r.connection.close_count(), 0);
}

TEST(ReceivePageToFile, WriteErrorFailsThePage) {
  struct Case {
    const char* name;
    std::vector<std::string> blocks;
    std::string limit;
    int placement;
    std::size_t receives;
  };
  const Case cases[] = {
      // Found by the receive after the failing write.
      {"top link line", {kHeader + "body"}, "1000000", 0, 1},
      {"last piece before the close", {kHeader + "body"}, "1000000", 1, 2},
      // No receive follows the cut piece; the close finds the error.
      {"piece cut at the allowance", {kHeader + "body", "never read"}, "2", 1, 1},
  };
  for (const auto& c : cases) {
    Reception r(c.blocks, c.limit, c.placement);
    const FileSizeLimit full(0);
    EXPECT_FALSE(r.Run()) << c.name;
    EXPECT_EQ(r.error.text, std::strerror(EFBIG)) << c.name;
    EXPECT_EQ(r.error.number, EFBIG) << c.name;
    EXPECT_EQ(r.connection.receive_count(), c.receives) << c.name;
    EXPECT_EQ(r.connection.close_count(), 0) << c.name;
    EXPECT_FALSE(FileExists(r.request.file_name)) << c.name;
  }
}

// The link back is a line of its own: a disk that fills up within it
// leaves the page without it, not with a part of it.
TEST(ReceivePageToFile, ALinkBackThatDoesNotFitIsLeftOutWhole) {
  Reception r({kHeader + "body"}, "1000000", 1);
  const FileSizeLimit full(4 + 10);
  EXPECT_TRUE(r.Run());
  EXPECT_EQ(r.Stored(), "body");
}

TEST(ReceivePageToFile, HeaderThatNeverEndsIsBoundedByTheAllowance) {
  const std::string header_bytes(4096, 'h');
  struct Case {
    std::string limit;
    std::size_t receives;
  };
  const Case cases[] = {
      {"", 245},    // 245 * 4096 is the first count beyond 1,000,000
      {"8192", 3},  // 8192 dropped bytes are still within the allowance
      {"8191", 2},
      {"-7", 1},  // no body is stored anyway: stop at the first dropped byte
  };
  for (const auto& [limit, receives] : cases) {
    Reception r({}, limit, 0);
    r.connection.RepeatForEver(header_bytes);
    EXPECT_TRUE(r.Run()) << limit;
    EXPECT_EQ(r.Stored(), kTop) << limit;
    EXPECT_EQ(r.connection.receive_count(), receives) << limit;
    EXPECT_EQ(r.connection.close_count(), 1) << limit;
  }
}

TEST(ReceivePageToFile, LongHeaderDoesNotReduceTheBodyAllowance) {
  const std::string body_start(4000, 'b');
  Reception r({std::string(4096, 'h'), "\r\n\r\n" + body_start, std::string(1000, 'c'), "never"},
              "5000");
  EXPECT_TRUE(r.Run());
  EXPECT_EQ(r.Stored(), body_start + std::string(1000, 'c'));
  EXPECT_EQ(r.connection.receive_count(), 3u);
}

}  // namespace
}  // namespace vok::output

namespace vok::output {
namespace {

std::string HeadWithLength(std::size_t length, const std::string& more = "") {
  return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n" + more + "\r\n";
}

// The reception of a request whose head the fetch has read: the blocks
// begin with it, as the transport hands them out again.
void ReadHead(Reception& r, bool modern) {
  std::string all;
  for (const std::string& block : r.connection_blocks) all += block;
  r.request.head = net::ReadAnswerHead(all);
  r.request.modern = modern;
}

// An answer whose connection ends before the body its head announced is no
// page: it fails with how much came, in either kind of request, and leaves
// no file that could pass for it.
TEST(ReceivePageToFile, APageCutShortOfItsContentLengthFails) {
  for (const bool modern : {false, true}) {
    Reception r({HeadWithLength(10) + "abc", "defg"}, "1000000", 1);
    ReadHead(r, modern);
    EXPECT_FALSE(r.Run()) << modern;
    EXPECT_EQ(r.error.text, "Cut short: 7 of 10 bytes came") << modern;
    EXPECT_EQ(r.error.number, net::kCutShortNumber) << modern;
    EXPECT_FALSE(FileExists(r.request.file_name)) << modern;
    EXPECT_EQ(r.connection.close_count(), 0) << modern;
  }
  // A whole one is stored; so is one cut short by the allowance, which is
  // the user's choice.
  for (const bool modern : {false, true}) {
    Reception whole({HeadWithLength(7) + "abc", "defg"}, "1000000", 1);
    ReadHead(whole, modern);
    EXPECT_TRUE(whole.Run()) << modern << whole.error.text;
    EXPECT_EQ(whole.Stored(), "abcdefg" + kBottom) << modern;
    Reception limited({HeadWithLength(10) + "abc", "defg", "never read"}, "5", 2);
    ReadHead(limited, modern);
    EXPECT_TRUE(limited.Run()) << modern << limited.error.text;
    EXPECT_EQ(limited.Stored(), "abcde") << modern;
  }
}

// A modern answer's body ends at its length: what comes after it is no part
// of it, and nothing more is waited for. A classic one is stored as it came
// up to the close.
TEST(ReceivePageToFile, AModernBodyEndsAtItsLength) {
  Reception modern({HeadWithLength(5) + "abc", "defgh", "never read"}, "1000000", 2);
  ReadHead(modern, true);
  EXPECT_TRUE(modern.Run()) << modern.error.text;
  EXPECT_EQ(modern.Stored(), "abcde");
  EXPECT_EQ(modern.connection.receive_count(), 2u);
  Reception classic({HeadWithLength(5) + "abc", "defgh"}, "1000000", 2);
  ReadHead(classic, false);
  EXPECT_TRUE(classic.Run()) << classic.error.text;
  EXPECT_EQ(classic.Stored(), "abcdefgh");
}

// A modern answer's head has been read with the HeadEnd rule: its body
// begins there, even where the classic cut would differ.
TEST(ReceivePageToFile, AModernBodyBeginsWhereItsHeadEnded) {
  Reception r({"HTTP/1.0 200 OK\nA: b\n\nbody\r\n\r\nmore"}, "1000000", 2);
  ReadHead(r, true);
  EXPECT_TRUE(r.Run()) << r.error.text;
  EXPECT_EQ(r.Stored(), "body\r\n\r\nmore");
}

std::vector<std::string> Blocks(const std::string& head, const std::string& body,
                                std::size_t size) {
  std::vector<std::string> blocks{head};
  for (std::size_t at = 0; at < body.size(); at += size) blocks.push_back(body.substr(at, size));
  return blocks;
}

// A modern answer's codings are undone as it streams in, however the
// blocks cut it; the allowance counts the bytes it stands for.
TEST(ReceivePageToFile, UndoesTheCodingsOfAModernAnswer) {
  std::string page = "<html><p>caf\xC3\xA9</p>";
  for (int i = 0; i < 2000; ++i)
    page += "<a href=\"http://a.example/" + std::to_string(i) + "\">x</a>";
  struct Case {
    const char* coding;
    bool chunked;
  };
  const Case cases[] = {{"gzip", false},     {"deflate", false}, {"br", false},
                        {"gzip, br", false}, {"", true},         {"gzip", true}};
  for (const auto& c : cases) {
    std::string wire = testing::Encoded(c.coding, page);
    std::string more =
        std::string(*c.coding ? "Content-Encoding: " : "") + c.coding + (*c.coding ? "\r\n" : "");
    std::string head;
    if (c.chunked) {
      std::string chunks;
      for (std::size_t at = 0; at < wire.size(); at += 1000) {
        const std::string part = wire.substr(at, 1000);
        char size[16];
        std::snprintf(size, sizeof size, "%zx", part.size());
        chunks += std::string(size) + "\r\n" + part + "\r\n";
      }
      wire = chunks + "0\r\n\r\n";
      head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n" + more + "\r\n";
    } else {
      head = HeadWithLength(wire.size(), more);
    }
    Reception r(Blocks(head, wire, 777), "1000000", 1);
    ReadHead(r, true);
    EXPECT_TRUE(r.Run()) << c.coding << c.chunked << ": " << r.error.text;
    EXPECT_EQ(r.Stored(), page + kBottom) << c.coding << c.chunked;

    Reception limited(Blocks(head, wire, 777), "100", 2);
    ReadHead(limited, true);
    EXPECT_TRUE(limited.Run()) << c.coding << c.chunked << ": " << limited.error.text;
    EXPECT_EQ(limited.Stored(), page.substr(0, 100)) << c.coding << c.chunked;
  }
}

// A body that stands for far more than it is stops at the allowance, read
// in bounded steps; a classic answer is stored as it came, coded or not.
TEST(ReceivePageToFile, ACompressionBombStopsAtTheAllowance) {
  const std::string bomb = testing::Gzip(std::string(50 * 1024 * 1024, 'z'));
  const std::string head = HeadWithLength(bomb.size(), "Content-Encoding: gzip\r\n");
  Reception r(Blocks(head, bomb, 4096), "3000000", 2);
  ReadHead(r, true);
  EXPECT_TRUE(r.Run()) << r.error.text;
  EXPECT_EQ(r.Stored(), std::string(3000000, 'z'));
  EXPECT_LT(r.connection.receive_count(), 10u);

  Reception classic(Blocks(head, bomb, 4096), "1000000", 2);
  ReadHead(classic, false);
  EXPECT_TRUE(classic.Run()) << classic.error.text;
  EXPECT_EQ(classic.Stored(), bomb);
}

TEST(ReceivePageToFile, ABrokenOrUnknownCodingFailsThePage) {
  const std::string gzip = testing::Gzip("<html>a page</html>");
  struct Case {
    const char* name;
    std::vector<std::string> blocks;
    const char* reason_start;
  };
  const Case cases[] = {
      {"gzip cut off",
       {HeadWithLength(gzip.size() - 5, "Content-Encoding: gzip\r\n") +
        gzip.substr(0, gzip.size() - 5)},
       "Broken gzip stream"},
      {"not gzip at all",
       {HeadWithLength(9, "Content-Encoding: gzip\r\n") + "<html>a p"},
       "Broken gzip stream"},
      {"an unknown coding", {HeadWithLength(3, "Content-Encoding: zstd\r\n") + "abc"}, ""},
      {"a chunked body without its last chunk",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n"},
       "Malformed chunked body"},
  };
  for (const auto& c : cases) {
    Reception r(c.blocks, "1000000", 1);
    ReadHead(r, true);
    EXPECT_FALSE(r.Run()) << c.name;
    EXPECT_TRUE(r.error.text.starts_with(c.reason_start)) << c.name << ": " << r.error.text;
    EXPECT_FALSE(r.error.text.empty()) << c.name;
    EXPECT_FALSE(FileExists(r.request.file_name)) << c.name;
  }
}

// A page that is not HTML gets no link back: it would corrupt it.
TEST(ReceivePageToFile, NoLinkBackWhenThePageIsNotHtml) {
  for (const int placement : {0, 1}) {
    Reception r({kHeader + "%PDF-1.4 binary"}, "1000000", placement);
    r.request.link_back = false;
    EXPECT_TRUE(r.Run());
    EXPECT_EQ(r.Stored(), "%PDF-1.4 binary") << placement;
  }
}

}  // namespace
}  // namespace vok::output
