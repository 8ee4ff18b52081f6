#include "net/keep_alive.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "net/browser_headers.h"

namespace vok::net {
namespace {

AnswerHead Head(const std::string& text) {
  std::optional<AnswerHead> head = ReadAnswerHead(text + "\r\n\r\n");
  EXPECT_TRUE(head) << text;
  return head.value_or(AnswerHead{});
}

TEST(KeepAlive, TheHeadSaysWhetherTheConnectionGoesOn) {
  const struct {
    const char* head;
    bool keeps;
  } cases[] = {
      {"HTTP/1.1 200 OK", true},
      {"HTTP/1.1 200 OK\r\nConnection: close", false},
      {"HTTP/1.1 200 OK\r\nConnection: Upgrade, CLOSE", false},
      {"HTTP/1.1 200 OK\r\nConnection: keep-alive", true},
      {"HTTP/1.0 200 OK", false},
      {"HTTP/1.0 200 OK\r\nConnection: Keep-Alive", true},
      {"HTTP/1.0 200 OK\r\nConnection: keep-alive, close", false},
      {"HTTP/2 200", false},
      {"ICY 200 OK", false},
  };
  for (const auto& [head, keeps] : cases) EXPECT_EQ(HeadKeepsConnection(Head(head)), keeps) << head;
}

TEST(KeepAlive, OnlyAChunkedLastCodingIsChunked) {
  const struct {
    const char* encoding;
    bool chunked;
  } cases[] = {
      {"chunked", true},        {"Chunked", true}, {"gzip, chunked", true}, {"gzip,chunked ", true},
      {"chunked, gzip", false}, {"", false},       {"xchunked", false},
  };
  for (const auto& [encoding, chunked] : cases) {
    AnswerHead head;
    head.transfer_encoding = encoding;
    EXPECT_EQ(IsChunked(head), chunked) << encoding;
  }
}

TEST(KeepAlive, RetryAfterTakesDelaySecondsUpToItsBound) {
  const struct {
    const char* value;
    std::optional<std::int64_t> ms;
  } cases[] = {
      {"0", 0},
      {"2", 2000},
      {"120", 120000},
      {"121", 120000},
      {"99999999999", 120000},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"1.5", std::nullopt},
      {"Fri, 31 Dec 1999 23:59:59 GMT", std::nullopt},
      {"9999999999999", std::nullopt},
  };
  for (const auto& [value, ms] : cases) EXPECT_EQ(RetryAfterMs(value, 120000), ms) << value;
}

TEST(KeepAlive, StatusesWithoutABody) {
  for (int status : {100, 101, 199, 204, 304}) EXPECT_TRUE(HasNoBody(status)) << status;
  for (int status : {200, 205, 301, 404, 429, 503}) EXPECT_FALSE(HasNoBody(status)) << status;
}

TEST(KeepAlive, TheRequestAsksOnHttp11ToKeepTheConnection) {
  RequestTarget target{false, "site.test", 8080, "/a b?q"};
  EXPECT_EQ(KeepAliveRequestText(target, false, 80),
            "GET /a%20b?q HTTP/1.1\r\nHost: site.test:8080\r\nUser-Agent: Vok/" VOK_VERSION "\r\n" +
                std::string(kBrowserHeaderLines) + "\r\nConnection: keep-alive\r\n\r\n");
  EXPECT_EQ(KeepAliveRequestText({false, "site.test", 0, "/x"}, true, 80),
            "GET http://site.test/x HTTP/1.1\r\nHost: site.test\r\nUser-Agent: Vok/" VOK_VERSION
            "\r\n" +
                std::string(kBrowserHeaderLines) + "\r\nConnection: keep-alive\r\n\r\n");
  // A path that holds " HTTP/1.0" itself is encoded before the version is set.
  const std::string text =
      KeepAliveRequestText({true, "s.test", 0, "/ HTTP/1.0\r\nX: y"}, false, 80);
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "GET /%20HTTP/1.0%0D%0AX:%20y HTTP/1.1");
}

}  // namespace
}  // namespace vok::net
