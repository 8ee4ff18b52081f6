#include "net/url_parts.h"

#include <gtest/gtest.h>

#include <string>

#include "support/recording_log.h"

namespace vok::net {
namespace {

using testing::RecordingLog;

struct LinkCase {
  std::string link;
  std::string host;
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
      // A link with no path asks for "/", as a browser does for a home page.
      {"http://site.test", "site.test", "/"},
      {"http://site.test:8080", "site.test:8080", "/"},
      {"http://a?q=/b", "a", "/?q=/b"},
      {"http://a#top", "a", "/#top"},
      {"http://", "", "/"},
      {"http:/", "", "/"},
      {"h", "", "/"},
  };
  for (const auto& [link, host, path] : cases) {
    RecordingLog log;
    EXPECT_EQ(GetMachine(link, log), host) << link;
    EXPECT_EQ(GetUri(link, log), path) << link;
    EXPECT_TRUE(log.lines().empty()) << link;
  }
}

TEST(UrlParts, EmptyLinkLogsAnInternalErrorAndGivesEmptyParts) {
  RecordingLog log;
  EXPECT_EQ(GetMachine("", log), "");
  EXPECT_EQ(GetUri("", log), "");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"Internal error - null string in GetMachine",
                                                   "Internal error - null string in GetUri"}));
}

// The term goes into a query the way a browser submits a search form, so
// that no byte of it can end the query, start a parameter or a fragment.
TEST(EncodeQuery, EncodesTheTermAsASearchFormDoes) {
  const std::pair<std::string, std::string> cases[] = {
      {"AT&T 100%#x=?/\xE9", "AT%26T+100%25%23x%3D%3F%2F%E9"},
      {"a+b \"c d\"", "a%2Bb+%22c+d%22"},
      {"bread&salt", "bread%26salt"},
      {"c#", "c%23"},
      {"  x ", "++x+"},
      {"%2B", "%252B"},
      {"AZaz09*-._", "AZaz09*-._"},
      {"~!'()", "%7E%21%27%28%29"},
      {std::string("\t\r\n\x01\0\x7F", 6), "%09%0D%0A%01%00%7F"},
      {"caf\xE9 \xFF", "caf%E9+%FF"},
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
}  // namespace vok::net
