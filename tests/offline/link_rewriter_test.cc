// Copies whose addresses are absolute, links to pages of the same run
// pointing at their files, every other byte as it was.
#include "offline/link_rewriter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "offline_rig.h"
#include "services/html_tree.h"

namespace vok::offline {
namespace {

std::string Links(std::string_view page, const LinkContext& context) {
  std::string out;
  EXPECT_TRUE(RewriteLinks(page, context, &out)) << page;
  return out;
}

TEST(RewriteLinks, MakesEveryKindOfAddressAbsolute) {
  const LinkContext context = ContextFor("http://site.test/dir/page.htm");
  const struct {
    const char* page;
    const char* expected;
  } cases[] = {
      {"<a href=\"x.htm\">x</a>", "<a href=\"http://site.test/dir/x.htm\">x</a>"},
      {"<a href=x.htm>x</a>", "<a href=\"http://site.test/dir/x.htm\">x</a>"},
      {"<A HREF='../up.htm'>", "<A HREF=\"http://site.test/up.htm\">"},
      {"<map><area href=\"/a\"></map>", "<map><area href=\"http://site.test/a\"></map>"},
      {"<img src=i.png srcset=\"i2.png 2x, /i3.png 3x\">",
       "<img src=\"http://site.test/dir/i.png\" "
       "srcset=\"http://site.test/dir/i2.png 2x, http://site.test/i3.png 3x\">"},
      {"<picture><source srcset=s.webp type=image/webp></picture>",
       "<picture><source srcset=\"http://site.test/dir/s.webp\" type=image/webp></picture>"},
      {"<link rel=stylesheet href=s.css>",
       "<link rel=stylesheet href=\"http://site.test/dir/s.css\">"},
      {"<script src=j.js></script>", "<script src=\"http://site.test/dir/j.js\"></script>"},
      {"<iframe src=f.htm></iframe>", "<iframe src=\"http://site.test/dir/f.htm\"></iframe>"},
      {"<form action=\"?q=1\"></form>",
       "<form action=\"http://site.test/dir/page.htm?q=1\"></form>"},
      {"<video poster=p.jpg></video>", "<video poster=\"http://site.test/dir/p.jpg\"></video>"},
      {"<div style=\"background:url(b.png)\">",
       "<div style=\"background:url(&quot;http://site.test/dir/b.png&quot;)\">"},
      {"<style>@import 'i.css'; p{background:url(/p.png)}</style>",
       "<style>@import \"http://site.test/dir/i.css\"; "
       "p{background:url(\"http://site.test/p.png\")}</style>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Links(c.page, context), c.expected) << c.page;
}

TEST(RewriteLinks, LeavesWhatIsNoWebAddressAndKeepsFragments) {
  const LinkContext context = ContextFor("https://site.test/a/b");
  const struct {
    const char* page;
    const char* expected;
  } cases[] = {
      {"<a href=\"#top\">", "<a href=\"#top\">"},
      {"<a href=\"mailto:me@site.test\">", "<a href=\"mailto:me@site.test\">"},
      {"<a href=\"javascript:go()\">", "<a href=\"javascript:go()\">"},
      {"<img src=\"data:image/png;base64,AAAA\">", "<img src=\"data:image/png;base64,AAAA\">"},
      {"<a href=\"\">", "<a href=\"\">"},
      {"<a href=\"c#part\">", "<a href=\"https://site.test/a/c#part\">"},
      {"<a href=\"https://site.test/a/b\">", "<a href=\"https://site.test/a/b\">"},
      {"<a>no href</a>", "<a>no href</a>"},
      // What is no address is byte for byte as it was.
      {"<!-- <a href=x> --><p class=x>a &amp; b</p><script>var s='<a href=y>';</script>",
       "<!-- <a href=x> --><p class=x>a &amp; b</p><script>var s='<a href=y>';</script>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Links(c.page, context), c.expected) << c.page;
}

TEST(RewriteLinks, DecodesReferencesAndEscapesWhatItWrites) {
  const LinkContext context = ContextFor("http://site.test/");
  const struct {
    const char* page;
    const char* expected;
  } cases[] = {
      // "&#233;" is one character, not an address cut at its "#".
      {"<a href=\"caf&#233;.htm\">", "<a href=\"http://site.test/caf%C3%A9.htm\">"},
      {"<a href=\"q?a=1&amp;b=2\">", "<a href=\"http://site.test/q?a=1&amp;b=2\">"},
      {"<a href=\"q?a=1&b=2\">", "<a href=\"http://site.test/q?a=1&amp;b=2\">"},
      {"<a href=\"q?x=&quot;&lt;\">", "<a href=\"http://site.test/q?x=&quot;&lt;\">"},
      {"<a href=\"a\r\nb.htm\">", "<a href=\"http://site.test/ab.htm\">"},
      {"<a href=\"  sp.htm  \">", "<a href=\"http://site.test/sp.htm\">"},
      // A windows-1252 byte stays the byte it was.
      {"<a href=\"caf\xE9.htm\">", "<a href=\"http://site.test/caf\xE9.htm\">"},
      {"<a href=\"caf\xE9&amp;.htm\">", "<a href=\"http://site.test/caf\xE9&amp;.htm\">"},
      {"<a href='caf\xE9\"&#233&amp;\xE9&lt'>",
       "<a href=\"http://site.test/caf\xE9&quot;%C3%A9&amp;\xE9&lt;\">"},
  };
  for (const auto& c : cases) EXPECT_EQ(Links(c.page, context), c.expected) << c.page;
}

TEST(RewriteLinks, ResolvesAgainstTheBaseAndRemovesIt) {
  const LinkContext context = ContextFor("http://site.test/dir/page.htm");
  EXPECT_EQ(Links("<head><base href=\"http://other.test/root/\"><link href=s.css rel=stylesheet>"
                  "</head><a href=x.htm>",
                  context),
            "<head><link href=\"http://other.test/root/s.css\" rel=stylesheet></head>"
            "<a href=\"http://other.test/root/x.htm\">");
  EXPECT_EQ(Links("<base href=\"/up/\"><base href=\"http://no.test/\"><a href=x>", context),
            "<a href=\"http://site.test/up/x\">");
}

TEST(RewriteLinks, PointsLinksToStoredPagesAtTheirFiles) {
  const std::map<std::string, std::string> stored = {
      {"http://site.test/one.htm", "prefix1.htm"},
      {"http://other.test/", "prefix2.htm"},
  };
  LinkContext context = ContextFor("http://site.test/index.htm", &stored);
  const std::string page =
      "<a href=\"one.htm#s\">1</a><a href=\"http://other.test/\">2</a>"
      "<a href=\"three.htm\">3</a><iframe src=one.htm></iframe><img src=one.htm>";
  const std::string expected =
      "<a href=\"prefix1.htm#s\">1</a><a href=\"prefix2.htm\">2</a>"
      "<a href=\"http://site.test/three.htm\">3</a><iframe src=\"prefix1.htm\"></iframe>"
      "<img src=\"http://site.test/one.htm\">";
  EXPECT_EQ(Links(page, context), expected);
  // A second pass once more pages are stored changes only their links.
  const std::map<std::string, std::string> later = {{"http://site.test/one.htm", "prefix1.htm"},
                                                    {"http://other.test/", "prefix2.htm"},
                                                    {"http://site.test/three.htm", "prefix3.htm"}};
  LinkContext again = ContextFor("http://site.test/index.htm", &later);
  std::string twice;
  EXPECT_TRUE(PointLinksAtFiles(expected, again, &twice));
  EXPECT_EQ(twice,
            "<a href=\"prefix1.htm#s\">1</a><a href=\"prefix2.htm\">2</a>"
            "<a href=\"prefix3.htm\">3</a><iframe src=\"prefix1.htm\"></iframe>"
            "<img src=\"http://site.test/one.htm\">");
  std::string thrice;
  EXPECT_TRUE(PointLinksAtFiles(twice, again, &thrice));
  EXPECT_EQ(thrice, twice);
}

TEST(RewriteLinks, LeavesTheKeptPartAsItIs) {
  const std::map<std::string, std::string> stored = {{"http://site.test/p.htm", "prefix0.htm"}};
  LinkContext context = ContextFor("http://site.test/p.htm", &stored);
  const std::string back = "<br><br><A HREF=\"http://site.test/p.htm\"><b>Original File</b></A>";
  const std::string page = "<a href=p.htm>self</a>" + back;
  context.keep_begin = page.size() - back.size();
  context.keep_end = page.size();
  EXPECT_EQ(Links(page, context), "<a href=\"prefix0.htm\">self</a>" + back);
}

TEST(RewriteLinks, GivesAPageNestedTooDeepBackAsItIs) {
  std::string page;
  for (std::size_t i = 0; i <= services::kMaxNesting; ++i) page += "<div>";
  page += "<a href=x>";
  std::string out;
  EXPECT_FALSE(RewriteLinks(page, ContextFor("http://site.test/"), &out));
  EXPECT_EQ(out, page);
}

}  // namespace
}  // namespace vok::offline
