#include "output/page_receiver.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/leading_number.h"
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
  PageRequest request;
  platform::ErrorRecord error;
  bool ok = false;

  // Placement 2 (no link line) unless a case is about the link lines.
  explicit Reception(std::vector<std::string> blocks, std::string limit = "1000000",
                     int placement = 2)
      : connection(std::move(blocks)) {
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
      {"header and body in one block", {kHeader + "<html>body"}, "<html>body\r\n"},
      {"header ends exactly at a block end", {kHeader, "body1", "body2"}, "body1\r\nbody2\r\n"},
      {"separator split across blocks, later blank line",
       {"HTTP/1.0 200 OK\r\n\r", "\nkept", "kept\r\n\r\nkept", "tail"},
       "kept\r\nkept\r\n\r\nkept\r\ntail\r\n"},
      {"separator split across blocks, no later blank line",
       {"HTTP/1.0 200 OK\r\n\r", "\n<html>body"},
       "<html>body\r\n"},
      {"separator split in its middle", {"HTTP/1.0 200 OK\r\n", "\r\nbody"}, "body\r\n"},
      {"separator over four blocks", {"HTTP/1.0 200 OK\r", "\n", "\r", "\nbody"}, "body\r\n"},
      {"LF LF split across blocks", {"HTTP/1.0 200 OK\nA: b\n", "\nbody"}, "body\r\n"},
      {"separator at the start of a block", {"HTTP/1.0 200 OK", "\r\n\r\nbody"}, "body\r\n"},
      {"LF-only header", {"HTTP/1.0 200 OK\nA: b\n\nbody"}, "body\r\n"},
      {"CR LF CR LF wins over an earlier LF LF",
       {"HTTP/1.0 200 OK\n\nA: b\r\n\r\nbody"},
       "body\r\n"},
      {"no blank line at all", {"HTTP/1.0 200 OK\r\nA: b\r\n", "more header"}, ""},
      {"body in three blocks", {kHeader + "one", "two", "three"}, "one\r\ntwo\r\nthree\r\n"},
      {"blank lines in the body are kept",
       {kHeader + "a", "b\r\n\r\nc\n\nd"},
       "a\r\nb\r\n\r\nc\n\nd\r\n"},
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

TEST(ReceivePageToFile, LinkLineAtTheTopOrBottomAsPlaced) {
  struct Case {
    int at_start;
    int at_end;  // the placement once the page is complete
    std::string stored;
  };
  const Case cases[] = {
      {0, 0, kTop + "body\r\n"},
      {1, 1, "body\r\n" + kBottom},
      {2, 2, "body\r\n"},
      // A switch during the reception: the top line was written at the
      // start, the bottom one follows the placement at the end.
      {0, 1, kTop + "body\r\n" + kBottom},
      {1, 2, "body\r\n"},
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
  EXPECT_EQ(r.Stored(), "body\r\n" + kBottom);
}

TEST(ReceivePageToFile, WhatWasReceivedIsInTheFileWheneverAReceiveMustWait) {
  // Blocks 1 and 2 are the rest of the read that brought block 0; block 3
  // and the close need the network again.
  Reception r({kHeader + "a", "b", "c", "d"}, "1000000", 1);
  r.connection.SetAtHand({false, true, true, false, false});
  std::vector<std::string> seen;
  r.connection.OnReceive([&] { seen.push_back(r.Stored()); });
  EXPECT_TRUE(r.Run());
  const std::vector<std::string> expected = {"", "", "", "a\r\nb\r\nc\r\n", "a\r\nb\r\nc\r\nd\r\n"};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(r.Stored(), "a\r\nb\r\nc\r\nd\r\n" + kBottom);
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
      {"5", {kHeader + "abcdefgh", "never read"}, "abcde\r\n", 1},
      {"5", {kHeader + "abc", "defgh", "never read"}, "abc\r\nde\r\n", 2},
      // A piece that exactly fills the allowance ends the reading.
      {"3", {kHeader + "abc", "never read"}, "abc\r\n", 1},
      {"6", {kHeader + "abc", "def", "never read"}, "abc\r\ndef\r\n", 2},
      // The leading-number rule, halves to even.
      {" \t4 bytes", {kHeader + "abcdefgh"}, "abcd\r\n", 1},
      {"2.5", {kHeader + "abcdefgh"}, "ab\r\n", 1},
      {"3.5", {kHeader + "abcdefgh"}, "abcd\r\n", 1},
      {"1e1", {kHeader + "abcdefghijkl"}, "abcdefghij\r\n", 1},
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
  for (int i = 0; i < 250; ++i) stored += piece + "\r\n";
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
    EXPECT_EQ(r.Stored(), "body\r\nmore\r\n") << limit;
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
    EXPECT_EQ(r.Stored(), kTop) << limit;
  }
  Reception largest({kHeader + "body"}, "2147483647");
  EXPECT_TRUE(largest.Run());
  EXPECT_EQ(largest.Stored(), "body\r\n");
}

TEST(ReceivePageToFile, ReceiveErrorLeavesThePartialFile) {
  Reception r({kHeader + "part1", "part2"}, "1000000", 0);
  r.connection.FailAfterBlocks("Connection reset by peer", 104);
  EXPECT_FALSE(r.Run());
  EXPECT_EQ(r.error.text, "Connection reset by peer");
  EXPECT_EQ(r.error.number, 104);
  EXPECT_EQ(r.Stored(), kTop + "part1\r\npart2\r\n");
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
  }
}

// The link back is a line of its own: a disk that fills up within it
// leaves the page without it, not with a part of it.
TEST(ReceivePageToFile, ALinkBackThatDoesNotFitIsLeftOutWhole) {
  Reception r({kHeader + "body"}, "1000000", 1);
  const FileSizeLimit full(6 + 10);
  EXPECT_TRUE(r.Run());
  EXPECT_EQ(r.Stored(), "body\r\n");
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
  EXPECT_EQ(r.Stored(), body_start + "\r\n" + std::string(1000, 'c') + "\r\n");
  EXPECT_EQ(r.connection.receive_count(), 3u);
}

}  // namespace
}  // namespace vok::output
