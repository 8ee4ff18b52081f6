#include "net/answer_head.h"

#include <gtest/gtest.h>

#include <string>

namespace vok::net {
namespace {

// The head ends at its first blank line, whichever way its lines end; the
// page files keep their own cut, where a CR LF CR LF anywhere wins.
TEST(HeadEnd, EndsAtTheFirstBlankLineEitherWayOfEndingLines) {
  const struct {
    std::string bytes;
    std::size_t head_end;
    std::size_t classic_end;
  } cases[] = {
      {"HTTP/1.0 200 OK\r\n\r\nbody", 19, 19},
      {"HTTP/1.0 200 OK\n\nbody", 17, 17},
      {"HTTP/1.0 200 OK\nA: b\n\nx\r\n\r\n", 22, 27},
      {"HTTP/1.0 200 OK\r\n\r\nx\n\n", 19, 19},
      {"HTTP/1.0 200 OK\r\nA: b\r\n", std::string::npos, std::string::npos},
      {"", std::string::npos, std::string::npos},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HeadEnd(c.bytes), c.head_end) << c.bytes;
    EXPECT_EQ(ClassicHeadEnd(c.bytes), c.classic_end) << c.bytes;
  }
}

TEST(ReadAnswerHead, TakesTheStatusAndTheHeadersTheProgramReads) {
  const std::string answer =
      "HTTP/1.1 200 OK\r\ncontent-type: text/html; charset=utf-8\r\nContent-Length:  1234 \r\n"
      "Content-Length: 99\r\nTRANSFER-ENCODING: chunked\r\nConnection: close\r\n"
      "Content-Encoding: gzip\r\ncontent-encoding:\r\nContent-Encoding:  br \r\n\r\nbody";
  const std::optional<AnswerHead> head = ReadAnswerHead(answer);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->size, answer.size() - 4);
  EXPECT_EQ(head->status_line, "HTTP/1.1 200 OK");
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->content_type, "text/html; charset=utf-8");
  EXPECT_EQ(head->content_length, 1234u);
  EXPECT_EQ(head->transfer_encoding, "chunked");
  EXPECT_EQ(head->connection, "close");
  EXPECT_EQ(head->location, "");
  // Every Content-Encoding line counts: the codings in the order applied.
  EXPECT_EQ(head->content_encoding, "gzip, br");

  // A head of LF lines reads as one of CR LF lines; a length that is no
  // number is none; a first line of another form has no status.
  const auto lf = ReadAnswerHead("HTTP/1.0 404 Not Found\nContent-Length: 12x\n\n");
  ASSERT_TRUE(lf);
  EXPECT_EQ(lf->status, 404);
  EXPECT_EQ(lf->status_line, "HTTP/1.0 404 Not Found");
  EXPECT_FALSE(lf->content_length);
  const auto odd = ReadAnswerHead("<html>\n\n");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->status, 0);
  EXPECT_FALSE(ReadAnswerHead("HTTP/1.0 200 OK\r\n"));
}

TEST(RedirectLocation, TakesTheLocationOfARedirectOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"HTTP/1.0 301 Moved\r\nLocation: http://b.test/x\r\n\r\nbody", "http://b.test/x"},
      {"HTTP/1.1 302 Found\r\nlocation:/y \r\n\r\n", "/y"},
      {"HTTP/1.1 303 See Other\nLOCATION:\t z?q=1\n\n", "z?q=1"},
      {"HTTP/1.1 307\r\nX: 1\r\nLocation: https://c.test/\r\nLocation: /second\r\n\r\n",
       "https://c.test/"},
      {"HTTP/1.1 308 Permanent Redirect\r\nLocation: /p\r\n\r\n", "/p"},
      // Not redirects, or not followed.
      {"HTTP/1.0 200 OK\r\nLocation: /x\r\n\r\n", ""},
      {"HTTP/1.0 304 Not Modified\r\nLocation: /x\r\n\r\n", ""},
      {"HTTP/1.0 300 Multiple Choices\r\nLocation: /x\r\n\r\n", ""},
      {"HTTP/1.0 301 Moved\r\n\r\n", ""},
      {"HTTP/1.0 301 Moved\r\nLocation:   \r\n\r\n", ""},
      {"HTTP/1.0 301 Moved\r\nLocation: /x\r\n", ""},  // the header has not ended
      {"HTTP/1.0 3011\r\nLocation: /x\r\n\r\n", ""},
      {"<html>Location: /x</html>\n\n", ""},
      {"HTTP/1.0 301 Moved\r\n\r\nLocation: /in-the-body\r\n\r\n", ""},
      {"HTTP/1.0 301 Moved\r\nLocation: /a\rX: b\r\n\r\n", "/a"},
      // The first Location counts, even an empty one.
      {"HTTP/1.0 301 Moved\r\nLocation:\r\nLocation: /b\r\n\r\n", ""},
  };
  for (const auto& [answer, location] : cases) {
    EXPECT_EQ(RedirectLocation(answer).value_or(""), location) << answer;
  }
}

}  // namespace
}  // namespace vok::net
