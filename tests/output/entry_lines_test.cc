/*
 * Pins down, byte for byte, the HTML lines written for links: index entries, skipped and failed
 * links, and the links back to the original page. Text shown to the reader has its angle brackets
 * escaped, while the address in an HREF stays as it was extracted.
 */
#include "output/entry_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace vok::output {
namespace {

TEST(EntryLines, ExactTexts) {
  const std::string url = "http://a.example/x?q=1&r=2";
  EXPECT_EQ(IndexEntryLine("prefix", 0, url),
            "<A HREF=\"prefix0.htm\">http://a.example/x?q=1&r=2</A><BR>");
  // A number above 32767 must come out in full, so a 16-bit count would not do.
  EXPECT_EQ(IndexEntryLine("p", 40000, url),
            "<A HREF=\"p40000.htm\">http://a.example/x?q=1&r=2</A><BR>");
  EXPECT_EQ(SkippedLine(url), "Skipped: http://a.example/x?q=1&r=2<br>");
  EXPECT_EQ(FailedToConnectLine(url), "Failed to connect with: http://a.example/x?q=1&r=2<br>");
  EXPECT_EQ(QueryFailedLine(url), "Query failed: http://a.example/x?q=1&r=2<br>");
  EXPECT_EQ(TopLinkLine(url),
            "<A HREF=\"http://a.example/x?q=1&r=2\"><b>Original File</b></A><br><br>");
  EXPECT_EQ(BottomLinkLine(url),
            "<br><br><A HREF=\"http://a.example/x?q=1&r=2\"><b>Original File</b></A>");
  EXPECT_STREQ(kIndexEndLine, "<BR><BR>");
}

// The entry's HREF is built from prefix and number, so the link appears there as shown text alone
// and is escaped.
TEST(EntryLines, MarkupInALinkIsShownNotObeyed) {
  const std::string url = "http://a.example/<script>x</script>";
  const std::string shown = "http://a.example/&lt;script&gt;x&lt;/script&gt;";
  EXPECT_EQ(IndexEntryLine("prefix", 3, url), "<A HREF=\"prefix3.htm\">" + shown + "</A><BR>");
  EXPECT_EQ(SkippedLine(url), "Skipped: " + shown + "<br>");
  EXPECT_EQ(FailedToConnectLine(url), "Failed to connect with: " + shown + "<br>");
  EXPECT_EQ(QueryFailedLine(url), "Query failed: " + shown + "<br>");
  // The links back to the page are attribute values and keep the link as
  // extracted.
  EXPECT_EQ(TopLinkLine(url), "<A HREF=\"" + url + "\"><b>Original File</b></A><br><br>");
  EXPECT_EQ(BottomLinkLine(url), "<br><br><A HREF=\"" + url + "\"><b>Original File</b></A>");
}

TEST(EscapeLinkText, OnlyAngleBracketsChange) {
  // Ampersands stay, so an existing "&amp;" is not escaped twice. The last case gives its length,
  // since a plain literal would end at the NUL.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"<", "&lt;"},
      {">", "&gt;"},
      {"a<b>c", "a&lt;b&gt;c"},
      {"&amp; \"'\t\x80\xff", "&amp; \"'\t\x80\xff"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(EscapeLinkText(text), expected) << text;
}

}  // namespace
}  // namespace vok::output
