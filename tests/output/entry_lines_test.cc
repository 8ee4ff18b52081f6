#include "output/entry_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace vok::output {
namespace {

TEST(EntryLines, ExactTexts) {
  const std::string url = "http://a.example/x?q=1&r=2";
  EXPECT_EQ(IndexEntryLine("prefix", 0, url),
            "<A HREF=\"prefix0.htm\">http://a.example/x?q=1&r=2</A><BR>");
  EXPECT_EQ(IndexEntryLine("p", 40000, url),
            "<A HREF=\"p40000.htm\">http://a.example/x?q=1&r=2</A><BR>");
  // A page that is not HTML is linked under its own extension.
  EXPECT_EQ(IndexEntryLine("p", 7, url, "pdf"),
            "<A HREF=\"p7.pdf\">http://a.example/x?q=1&r=2</A><BR>");
  EXPECT_EQ(SkippedLine(url), "Skipped: http://a.example/x?q=1&r=2<br>");
  EXPECT_EQ(FailedToConnectLine(url), "Failed to connect with: http://a.example/x?q=1&r=2<br>");
  EXPECT_EQ(QueryFailedLine(url), "Query failed: http://a.example/x?q=1&r=2<br>");
  EXPECT_EQ(TopLinkLine(url),
            "<A HREF=\"http://a.example/x?q=1&r=2\"><b>Original File</b></A><br><br>");
  EXPECT_EQ(BottomLinkLine(url),
            "<br><br><A HREF=\"http://a.example/x?q=1&r=2\"><b>Original File</b></A>");
  EXPECT_STREQ(kIndexEndLine, "<BR><BR>");
  // A requisite's reason may hold markup from an answer's status line.
  EXPECT_EQ(LeftOutLine("http://a.example/i.png", "Answered HTTP/1.0 404 <b>x</b>", url),
            "Left out: http://a.example/i.png (Answered HTTP/1.0 404 &lt;b&gt;x&lt;/b&gt;) of "
            "http://a.example/x?q=1&r=2<br>");
}

// What a link shows in the index and bad-links files: markup in it is shown,
// not obeyed, and a user name and password in it are not shown at all.
TEST(EntryLines, ALinkIsShownWithoutMarkupOrPassword) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://a.example/<script>x</script>", "http://a.example/&lt;script&gt;x&lt;/script&gt;"},
      {"http://user:secret@a.example/x", "http://a.example/x"},
  };
  for (const auto& [url, shown] : cases) {
    EXPECT_EQ(IndexEntryLine("prefix", 3, url), "<A HREF=\"prefix3.htm\">" + shown + "</A><BR>");
    EXPECT_EQ(SkippedLine(url), "Skipped: " + shown + "<br>");
    EXPECT_EQ(FailedToConnectLine(url), "Failed to connect with: " + shown + "<br>");
    EXPECT_EQ(QueryFailedLine(url), "Query failed: " + shown + "<br>");
  }
}

// The link back names where a redirect led, and a Location can hold
// anything: a quote that would end the attribute, then markup, or a
// password.
TEST(EntryLines, TheLinkBackCannotLeaveItsAttribute) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://a.example/x\"><script>alert(1)</script>",
       "http://a.example/x&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"http://user:secret@a.example/x", "http://a.example/x"},
  };
  for (const auto& [location, target] : cases) {
    EXPECT_EQ(TopLinkLine(location), "<A HREF=\"" + target + "\"><b>Original File</b></A><br><br>");
    EXPECT_EQ(BottomLinkLine(location),
              "<br><br><A HREF=\"" + target + "\"><b>Original File</b></A>");
  }
  // A prefix of the user's is an address in the index's HREF too.
  EXPECT_EQ(IndexEntryLine("a\"b", 1, "http://a.example/"),
            "<A HREF=\"a&quot;b1.htm\">http://a.example/</A><BR>");
}

}  // namespace
}  // namespace vok::output
