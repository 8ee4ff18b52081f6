/*
 * Checks how a link is cut into host and path, and how text is encoded for a query or freed of
 * line breaks. The host and path readers are called separately on the same link, each with a log
 * to write to, so the test can hold their results against each other. The two text functions run
 * from tables of input and expected output.
 */
#include "run/url_parts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/recording_log.h"

namespace vok::run {
namespace {

using testing::RecordingLog;

struct LinkCase {
  std::string link;
  // No value means no slash ends the host; an empty string means a slash stands where the host
  // would start.
  std::optional<std::string> host;
  std::string path;
};

TEST(UrlParts, SplitsALinkIntoHostAndPath) {
  const LinkCase cases[] = {
      {"http://www.example.com/dir/page.html?x=1", "www.example.com", "/dir/page.html?x=1"},
      {"http://h/", "h", "/"},
      {"http://host:8080/p", "host:8080", "/p"},
      {"http://host/page.html#part", "host", "/page.html#part"},
      {"http://host/a b/&amp;c", "host", "/a b/&amp;c"},
      {"http://host/x/y/z", "host", "/x/y/z"},
      {"https://host/p", "", "/host/p"},  // an eight-character prefix
      {"httpx:///p", "", "//p"},
      {"http:///p", "", "/p"},  // the host ends where it starts
      {"http://a?q=/b", "a?q=", "/b"},
      {"http://host", std::nullopt, ""},
      {"http://www.example.com", std::nullopt, ""},
      {"http://", std::nullopt, ""},
      {"http:/", std::nullopt, ""},  // its "/" stands before position 8
      {"h", std::nullopt, ""},
  };
  for (const auto& [link, host, path] : cases) {
    RecordingLog log;
    EXPECT_EQ(GetMachine(link, log), host) << link;
    EXPECT_EQ(GetUri(link, log), path) << link;
    EXPECT_TRUE(log.lines().empty()) << link;
    if (host) {
      EXPECT_EQ(link.substr(0, 7) + *host + path, link);
    }
  }
}

TEST(UrlParts, EmptyLinkLogsAnInternalErrorAndGivesEmptyParts) {
  RecordingLog log;
  EXPECT_EQ(GetMachine("", log), std::string());
  EXPECT_EQ(GetUri("", log), "");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"Internal error - null string in GetMachine",
                                                   "Internal error - null string in GetUri"}));
}

// The plus signs must go first: encoded after the blanks, the pluses that stand for blanks would
// become "%2B" too. So " + " gives "+%2B+". A percent sign is left alone, which makes "+" and
// "%2B" come out the same.
TEST(EncodeQuery, EncodesPlusThenBlanksThenQuotes) {
  const std::pair<std::string, std::string> cases[] = {
      {"a+b \"c d\"", "a%2Bb+%22c+d%22"},
      {"  x ", "++x+"},
      {"a  b", "a++b"},
      {"%2B&=", "%2B&="},
      {"a&b=c?d#e", "a&b=c?d#e"},
      {"+", "%2B"},
      {" + ", "+%2B+"},
      {"\"", "%22"},
      {"\t\r\n\x01", "\t\r\n\x01"},
      {"caf\xE9 \xFF", "caf\xE9+\xFF"},
      {"word", "word"},
      {"", ""},
  };
  for (const auto& [term, expected] : cases) EXPECT_EQ(EncodeQuery(term), expected) << term;
}

TEST(StripLineBreaks, RemovesTabsCarriageReturnsAndLineFeeds) {
  const std::pair<std::string, std::string> cases[] = {
      {"/a\tb\r\nc\n", "/abc"},
      {"\r\n\t", ""},
      {"/keep me\v\f/", "/keep me\v\f/"},
      {"/plain?x=1&amp;y", "/plain?x=1&amp;y"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(StripLineBreaks(text), expected);
}

}  // namespace
}  // namespace vok::run
