#include "output/html_escape.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace vok::output {
namespace {

TEST(EscapeHtml, EachPlaceEscapesWhatWouldLeaveIt) {
  const std::tuple<std::string, HtmlPlace, std::string> cases[] = {
      {"", HtmlPlace::kText, ""},
      {"a<b>c", HtmlPlace::kText, "a&lt;b&gt;c"},
      {"a<b>c", HtmlPlace::kDoubleQuotedAttribute, "a&lt;b&gt;c"},
      // Only the quote that delimits the attribute ends it.
      {"x\"y'z", HtmlPlace::kText, "x\"y'z"},
      {"x\"y'z", HtmlPlace::kDoubleQuotedAttribute, "x&quot;y'z"},
      {"x\"y'z", HtmlPlace::kSingleQuotedAttribute, "x\"y&#39;z"},
      // Bytes that are not markup stay, eight-bit ones and NUL too.
      {std::string("\t\x80\xff\0.", 5), HtmlPlace::kText, std::string("\t\x80\xff\0.", 5)},
      {std::string("\0", 1), HtmlPlace::kSingleQuotedAttribute, std::string("\0", 1)},
  };
  for (const auto& [text, place, expected] : cases)
    EXPECT_EQ(EscapeHtml(text, place), expected) << text;
}

// An ordinary query keeps its bytes; an "&" a browser would read as a
// character reference is escaped, so the address shows and resolves as it
// is.
TEST(EscapeHtml, AnAmpersandIsEscapedWhereItWouldStartAReference) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://a.test/x?q=1&r=2&page=3&lang=en", "http://a.test/x?q=1&r=2&page=3&lang=en"},
      {"a & b", "a & b"},
      {"a&", "a&"},
      {"a&=1", "a&=1"},
      {"a&;", "a&;"},
      {"?x=&lt;b&gt;", "?x=&amp;lt;b&amp;gt;"},
      {"&amp;", "&amp;amp;"},
      {"&#60;&#x3c", "&amp;#60;&amp;#x3c"},
      {"&#", "&amp;#"},
      {"&unknown;", "&amp;unknown;"},
      // Names browsers read without their ";", also before more letters.
      {"?a=1&copy=2", "?a=1&amp;copy=2"},
      {"?x&notify=1", "?x&amp;notify=1"},
      {"&REG", "&amp;REG"},
      {"&frac12", "&amp;frac12"},
      // Names that need their ";" are safe without one.
      {"?x&rarr=1&hellip", "?x&rarr=1&hellip"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(EscapeHtml(text, HtmlPlace::kText), expected) << text;
    EXPECT_EQ(EscapeHtml(text, HtmlPlace::kDoubleQuotedAttribute), expected) << text;
  }
}

}  // namespace
}  // namespace vok::output
