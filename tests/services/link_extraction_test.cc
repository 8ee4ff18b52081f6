/*
 * Checks the functions that collect result links from a service's page. Alta Vista takes quoted
 * texts that begin with http and drops those naming its own domain; the others first look for a
 * service's anchor texts and take the first such link after them. Each successful call replaces
 * the list it is given, and a false result means that the page broke off inside an entry or a
 * link. The helper runs each case with the list in its own memory and again with the list packed
 * into the page being read, where links overwrite the front of the text still being searched.
 */
#include "services/link_extraction.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vok::services {
namespace {

// An extractor under test and the page it reads.
using Extractor = std::function<bool(std::string_view, LinkList*)>;

// One page with its expected outcome. A case with ok true and no links is a valid page without
// results, which is different from ok false.
struct PageCase {
  const char* what;
  std::string page;
  bool ok;
  LinkList links;  // compared only when ok
};

// Every case runs twice: into the list's own memory, and packed into the
// page it reads, as a run extracts. Both give the same links.
void ExpectCases(const Extractor& extract, const std::vector<PageCase>& cases) {
  for (const PageCase& c : cases) {
    // The list starts with an entry so that an extractor that appends instead of replacing fails,
    // even on an empty page.
    LinkList links{"left over"};
    EXPECT_EQ(extract(c.page, &links), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(links, c.links) << c.what;
    }
    // Packing writes into the page, so it works on a copy and c.page stays intact for the
    // comparison below. The copy must not be resized after PackInto, which holds its data pointer.
    std::string page = c.page;
    LinkList in_page{"left over"};
    in_page.PackInto(page.data(), page.size());
    EXPECT_EQ(extract(page, &in_page), c.ok) << c.what << " (in the page)";
    if (c.ok) {
      EXPECT_EQ(in_page, c.links) << c.what << " (in the page)";
      // Each link and its quote, from the start; the rest as it was.
      std::size_t packed = 0;
      for (const std::string_view link : c.links) packed += link.size() + 1;
      EXPECT_EQ(in_page.page_bytes_used(), packed) << c.what;
      EXPECT_EQ(page.substr(packed), c.page.substr(packed)) << c.what;
    }
  }
}

Extractor AltaVista(std::string_view own_domain) {
  // The view is captured, not the text behind it, so the argument must outlive the returned
  // function. The callers pass string literals, which do.
  return [own_domain](std::string_view page, LinkList* links) {
    return GetAltaVistaLinks(page, own_domain, links);
  };
}

TEST(GetAltaVistaLinks, TakesEveryQuotedHttpTextOutsideItsOwnDomain) {
  ExpectCases(
      AltaVista("own.test"),
      {
          {"empty page", "", true, {}},
          {"no links", "HTTP/1.0 200 OK\r\n\r\n<html>nothing</html>", true, {}},
          {"page order, any attribute and outside tags",
           "<a href=\"http://a/1\">a</a><img src=\"http://b/i.gif\"> \"http://c/\"",
           true,
           {"http://a/1", "http://b/i.gif", "http://c/"}},
          {"own domain dropped anywhere in the link",
           "\"http://www.own.test/help\" \"http://x/1\" \"http://ad/?u=own.test\" \"http://y/\"",
           true,
           {"http://x/1", "http://y/"}},
          {"only own-domain links", "\"http://own.test/a\" \"http://own.test/b\"", true, {}},
          {"own domain case-sensitive", "\"http://OWN.TEST/a\"", true, {"http://OWN.TEST/a"}},
          {"back to back", "\"http://a/1\"http://b/2\"", true, {"http://a/1", "http://b/2"}},
          {"duplicates stay", "\"http://a/\" \"http://a/\"", true, {"http://a/", "http://a/"}},
          {"bytes unchanged",
           "\"http://a/?x=1&amp;y=2 z#frag\" \"http\xE9\t\r\n\"",
           true,
           {"http://a/?x=1&amp;y=2 z#frag", "http\xE9\t\r\n"}},
          {"just http", "\"http\"", true, {"http"}},
          {"not links",
           "\"HTTP://a/\" 'http://b/' http://c/ \" http://d/\" \"ftp://e/\" \"Http://f/\"",
           true,
           {}},
          {"marker without closing quote", "\"http://a/\" \"http://b/", false, {}},
          {"page ending in the marker", "\"http", false, {}},
      });
}

TEST(GetAltaVistaLinks, EmptyOwnDomainFiltersNothing) {
  // An empty text is contained in any string, so a plain substring test would drop all links. An
  // empty domain has to mean that there is no filter.
  ExpectCases(AltaVista(""), {{"empty domain", "\"http://a/\"", true, {"http://a/"}}});
}

TEST(GetDejaNewsLinks, TakesTheFirstLinkAfterEachEntry) {
  // The search for the next entry resumes behind the link just taken. That is why a2 is skipped,
  // and why in "<DT>none<DT>b" the first entry uses up b and the second <DT> yields nothing of its
  // own. Running out of entries ends the page normally; an entry with no link after it gives
  // false.
  ExpectCases(GetDejaNewsLinks,
              {
                  {"empty page", "", true, {}},
                  {"no entries", "<a href=\"http://a/\">", true, {}},
                  {"one link per entry",
                   "\"http://before/\"<DL><DT><a href=\"http://a/\">a</a> \"http://a2/\"\n"
                   "<DT><a href=\"http://b/\">b</a>\n</DL>",
                   true,
                   {"http://a/", "http://b/"}},
                  {"entry without a link takes the next entry's",
                   "<DT>none<DT>\"http://b/\"<DT>\"http://c/\"",
                   true,
                   {"http://b/", "http://c/"}},
                  {"anchor case-sensitive", "<dt>\"http://a/\"", true, {}},
                  {"duplicates stay",
                   "<DT>\"http://a/\"<DT>\"http://a/\"",
                   true,
                   {"http://a/", "http://a/"}},
                  {"last entry without a link", "<DT>\"http://a/\"<DT>no link", false, {}},
                  {"link without closing quote", "<DT>\"http://a/", false, {}},
              });
}

TEST(GetLycosLinks, AnchorIsAParenthesisSpaceAndTag) {
  // The anchor is matched byte for byte: one blank between the parenthesis and the tag. A line
  // break or a second blank there means no entry at all, which gives an empty but successful
  // result.
  ExpectCases(GetLycosLinks, {
                                 {"entries",
                                  "1) <a href=\"http://a/\">a</a>\n2) <a href=\"http://b/\">",
                                  true,
                                  {"http://a/", "http://b/"}},
                                 {"tag alone", "<a href=\"http://a/\">", true, {}},
                                 {"line break inside", "1)\n<a href=\"http://a/\">", true, {}},
                                 {"two blanks", "1)  <a href=\"http://a/\">", true, {}},
                                 {"no link after anchor", ") <a href=\"/rel\">", false, {}},
                             });
}

TEST(GetWebcrawlerLinks, NeedsAnImageThenAnAnchorBeforeEachLink) {
  ExpectCases(
      GetWebcrawlerLinks,
      {
          {"entries",
           "<img src=\"/i.gif\"> <a href=\"http://a/\">a</a>"
           "<img src=\"/i.gif\"><a href=\"http://b/\">b</a>",
           true,
           {"http://a/", "http://b/"}},
          {"link searched from the anchor, not the image",
           "<img src=\"http://img/\"><a href=\"http://a/\">",
           true,
           {"http://a/"}},
          {"links without images", "<a href=\"http://a/\"><a href=\"http://b/\">", true, {}},
          {"image without anchor", "<img src=x><a href=\"http://a/\"><img src=y>", false, {}},
          {"anchor without link", "<img src=x><a href=\"/rel\">", false, {}},
      });
}

TEST(GetInfoseekLinks, TakesTheLinkAfterEachBoldEntry) {
  // <DT><B> is a single anchor. With a blank between the two tags it does not match, and the page
  // counts as having no entries.
  ExpectCases(GetInfoseekLinks,
              {
                  {"entries",
                   "<DT><B><a href=\"http://a/\">a</a></B><DT><B>\"http://b/\"",
                   true,
                   {"http://a/", "http://b/"}},
                  {"plain DT is not an entry", "<DT>\"http://a/\"<DT> <B>\"http://b/\"", true, {}},
                  {"entry without link", "<DT><B>\"http://a/\"<DT><B>end", false, {}},
              });
}

TEST(GetAnchoredLinks, ReplacesTheWholeListOnEveryCall) {
  std::string thirty;
  // The first call leaves far more links than the second finds, so any that survived would show in
  // the comparison. The last call checks that an empty page clears the list as well.
  for (int i = 0; i < 30; ++i) thirty += "<DT>\"http://first/" + std::to_string(i) + "\"";
  LinkList links;
  ASSERT_TRUE(GetDejaNewsLinks(thirty, &links));
  EXPECT_EQ(links.size(), 30u);
  ASSERT_TRUE(GetDejaNewsLinks("<DT>\"http://1/\"<DT>\"http://2/\"<DT>\"http://3/\"", &links));
  EXPECT_EQ(links, (LinkList{"http://1/", "http://2/", "http://3/"}));
  ASSERT_TRUE(GetAltaVistaLinks("", "own", &links));
  EXPECT_TRUE(links.empty());
}

TEST(GetAnchoredLinks, AnchorsAreSearchedInOrderFromWhereThePreviousMatched) {
  // The second anchor before the first one does not count.
  LinkList links;
  // A matches only at the end of the text, and no B follows it. The B at the start lies before
  // that point, so the result is false and not an empty success.
  EXPECT_FALSE(GetAnchoredLinks("B \"http://x/\" A", {"A", "B"}, &links));
  ASSERT_TRUE(GetAnchoredLinks("A B \"http://x/\" A B \"http://y/\"", {"A", "B"}, &links));
  EXPECT_EQ(links, (LinkList{"http://x/", "http://y/"}));
}

TEST(GetAnchoredLinks, LinksStayInsideThePageView) {
  // The view ends before the closing quote that follows it in memory.
  const std::string buffer = "<DT>\"http://a/\"";
  LinkList links;
  // The view is one byte shorter than the buffer. An extractor that read past the view would find
  // the closing quote there and wrongly succeed.
  EXPECT_FALSE(GetDejaNewsLinks(std::string_view(buffer).substr(0, buffer.size() - 1), &links));
}

}  // namespace
}  // namespace vok::services
