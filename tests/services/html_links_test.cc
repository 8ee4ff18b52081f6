// The links of today's result pages read with an HTML5 tokenizer, as a
// browser reads them.
#include "services/html_links.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "services/html_tree.h"
#include "services/own_service_row.h"

namespace vok::services {
namespace {

// Each row pairs a page with the exact list expected from it, so order, repeats and spelling are
// all compared. The text in what is printed on failure, since the pages alone are hard to tell
// apart.
TEST(GetHtmlLinks, ReadsHrefsAsABrowserDoes) {
  struct Case {
    const char* what;
    std::string page;
    LinkList links;
  };
  const Case cases[] = {
      {"quoted either way or not at all, in any case",
       "<a href=\"https://a.test/1\">1</a><A HREF='http://b.test/2'>2</A>"
       "<a href=http://c.test/3>3</a><area href=https://d.test/4>",
       {"https://a.test/1", "http://b.test/2", "http://c.test/3", "https://d.test/4"}},
      {"a numeric reference is a character, not a fragment",
       "<a href=\"https://e.test/caf&#233;\">",
       {"https://e.test/caf%C3%A9"}},
      {"named references with and without their semicolon, as attributes allow",
       "<a href=\"https://f.test/?a=1&amp;b=2&ampc=3&nbsp;&copy=4\">",
       {"https://f.test/?a=1&b=2&ampc=3%C2%A0&copy=4"}},
      {"a line break inside is dropped, blanks around are cut",
       "<a href=\"  https://g.test/a\r\nb\tc  \">",
       {"https://g.test/abc"}},
      {"bytes beyond ASCII are percent-encoded, UTF-8 or not",
       "<a href=\"https://h.test/\xC3\xA9\"><a href=\"https://h.test/\xE9?q=\xE9&amp;\">",
       {"https://h.test/%C3%A9", "https://h.test/%E9?q=%E9&"}},
      {"quotes, blanks and angle brackets inside are percent-encoded",
       "<a href='https://i.test/a\"b c<d>'>",
       {"https://i.test/a%22b%20c%3Cd%3E"}},
      {"comments, scripts, other elements and look-alikes hold no links",
       "<!-- <a href=\"https://j.test/c\"> --><script>x='<a href=\"https://j.test/s\">'</script>"
       "<link rel=stylesheet href=\"https://j.test/l.css\"><a data-href=\"https://j.test/d\">"
       "<p>href=\"https://j.test/t\"</p><a href=\"https://j.test/ok\">",
       {"https://j.test/ok"}},
      {"relative and other schemes are not links, scheme lowered, own domains dropped",
       "<a href=\"/local\"><a href=\"mailto:x@k.test\"><a href=\"HTTPS://K.test/up\">"
       "<a href=\"https://www.search.test/own\"><a href=\"https://web.cache.test/c\">"
       "<a href=\"https://notsearch.test/x\">",
       {"https://K.test/up", "https://notsearch.test/x"}},
      {"an address given twice is fetched once",
       "<h3><a href=\"https://l.test/\">t</a></h3><cite><a href=https://l.test/>u</a></cite>",
       {"https://l.test/"}},
      {"a tag the page ends inside is no tag, as browsers read it",
       "<a href=\"https://m.test/ <b>",
       {}},
      {"an empty page", "", {}},
  };
  for (const Case& c : cases) {
    // The list starts with an entry so that a call which appends without clearing fails, even on
    // the rows that expect no links.
    LinkList links{"left over"};
    EXPECT_TRUE(GetHtmlLinks(c.page, {"Search.test", "cache.test"}, "", "", &links)) << c.what;
    EXPECT_EQ(links, c.links) << c.what;
  }
}

TEST(GetHtmlLinks, MarkersNarrowThePartRead) {
  // The ad stands before the list and the privacy link after it, so each marker has a link of its
  // own to cut off.
  const std::string page =
      "<a href=\"https://ad.test/\">ad</a><ol id=\"results\">"
      "<li><a href=https://r.test/1>1</a><li><a href='https://r.test/2'>2</a></ol>"
      "<footer><a href=\"https://elsewhere.test/privacy\">privacy</a></footer>";
  // A begin marker that is not found gives no links, while an end marker that is not found lets
  // the part run to the end of the page, footer included.
  const struct {
    const char* begin;
    const char* end;
    LinkList links;
  } cases[] = {
      {"",
       "",
       {"https://ad.test/", "https://r.test/1", "https://r.test/2",
        "https://elsewhere.test/privacy"}},
      {"<ol id=\"results\">", "</ol>", {"https://r.test/1", "https://r.test/2"}},
      {"<ol id=\"none\">", "</ol>", {}},
      {"<ol id=\"results\">",
       "</table>",
       {"https://r.test/1", "https://r.test/2", "https://elsewhere.test/privacy"}},
  };
  for (const auto& c : cases) {
    LinkList links;
    // Finding no begin marker is no failure: the call still returns true and leaves the list
    // empty.
    EXPECT_TRUE(GetHtmlLinks(page, {"search.test"}, c.begin, c.end, &links));
    EXPECT_EQ(links, c.links) << c.begin << " ... " << c.end;
  }
}

TEST(GetHtmlLinks, APageNestedTooDeepIsReadByTheByteScanner) {
  std::string page;
  // The loop runs to kMaxNesting inclusive, so one div more than the limit is open when the links
  // come.
  for (std::size_t i = 0; i <= kMaxNesting; ++i) page += "<div>";
  page += "<a href=\"https://deep.test/\"><a href=https://unquoted.test/>";
  LinkList links;
  EXPECT_TRUE(GetHtmlLinks(page, {}, "", "", &links));
  // The missing unquoted link is what shows that the byte scanner read the page; the tokenizer
  // would have listed both.
  EXPECT_EQ(links, LinkList({"https://deep.test/"}));
}

// The byte scanner reads quoted values alone; the tokenizer reads the
// unquoted one too.
TEST(GetHtmlLinks, APageLargerThanTheTokenizerIsGivenIsReadByTheByteScanner) {
  const std::string links_text = "<a href=\"https://first.test/\"><a href=https://unquoted.test/>";
  // The first row sits exactly on the limit and still goes to the tokenizer; one byte more changes
  // the reader. The last row goes past the other, separate limit and must give the scanner's
  // result too, not an empty list or a failure.
  const std::pair<std::size_t, LinkList> cases[] = {
      {kMaxTokenizedResultBytes, LinkList({"https://first.test/", "https://unquoted.test/"})},
      {kMaxTokenizedResultBytes + 1, LinkList({"https://first.test/"})},
      {kMaxTokenizedBytes + 1, LinkList({"https://first.test/"})},
  };
  for (const auto& [size, expected] : cases) {
    std::string page = links_text;
    // Blanks bring the page to exactly the wanted size without adding links. The subtraction is
    // unsigned, so both limits must be larger than the text of the links.
    page.append(size - links_text.size(), ' ');
    LinkList links;
    EXPECT_TRUE(GetHtmlLinks(page, {}, "", "", &links));
    EXPECT_EQ(links, expected) << size;
  }
}

// The row's extractor takes only a page and a list, so the own domains must already be part of it
// when the row is made. The unquoted link shows which reader it uses, and the page starts with its
// HTTP header as a reply does.
TEST(MakeOwnServiceRow, ReadsResultPagesWithTheTokenizer) {
  OwnService service;
  service.name = "Search";
  service.host = "search.test";
  service.query_path = "/find?q={terms}";
  service.own_domains = {"search.test"};
  const DatabaseEntry row = MakeOwnServiceRow(service);
  LinkList links;
  EXPECT_TRUE(
      row.extract_links("HTTP/1.1 200 OK\r\n\r\n<a href=https://r.test/caf&#233;>1</a>"
                        "<a href=\"https://search.test/own\">",
                        &links));
  EXPECT_EQ(links, LinkList({"https://r.test/caf%C3%A9"}));
}

// The result is the deepest level reached, not the level at the end: in the second row div, div,
// span gives 3 although everything is closed again. Elements whose end tag may be left out, and
// those that have none, add no level. Text in comments, scripts and an unclosed textarea is
// skipped, and stray end tags do not push the count below zero, so the last row still reaches 1.
TEST(EstimatedNesting, CountsLevelsThatElementsOpen) {
  const std::pair<const char*, std::size_t> cases[] = {
      {"", 0},
      {"<div><div></div><div><span>x</span></div></div>", 3},
      {"<p>a<p>b<p>c<li>d<br><img src=x><td>", 0},
      {"<!-- <div><div> --><div>", 1},
      {"<script>'<div><div><div>'</script><b>", 1},
      {"<style>p{}</STYLE><i><i>", 2},
      {"<textarea><div><div>", 0},
      {"</div></div><b>", 1},
  };
  for (const auto& [page, depth] : cases) EXPECT_EQ(EstimatedNesting(page), depth) << page;
}

}  // namespace
}  // namespace vok::services
