/*
 * Checks how the reference to the next result page is found in an answer. Alta Vista's finder
 * searches backwards from a marker to the two quotes before it; three others search forwards for a
 * path after an end-of-list marker; Webcrawler's does not read the page and builds the reference
 * from the counter and the term. References found in a page are returned exactly as written there,
 * with character references undecoded, and an empty string means there is no next page.
 */
#include "services/next_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vok::services {
namespace {

// An empty reference covers two situations the caller cannot tell apart: nothing was found, or
// nothing stood between the quotes.
struct NextCase {
  const char* what;
  std::string page;
  std::string reference;
};

void ExpectCases(const std::function<std::string(std::string_view)>& find,
                 const std::vector<NextCase>& cases) {
  for (const NextCase& c : cases) EXPECT_EQ(find(c.page), c.reference) << c.what;
}

TEST(GetAltaVistaNext, TakesTheTwoQuotesNearestBeforeTheFirstNext) {
  // From the first [Next] the search goes back to the closing quote and then to the one before it:
  // in "a" "b" [Next] that gives b, whatever attribute the quotes belong to. The backward search
  // stops before index 0, so a reference whose opening quote is the page's first character is not
  // found, while one more character in front makes it work.
  ExpectCases(GetAltaVistaNext,
              {
                  {"empty page", "", ""},
                  {"no marker", "<a href=\"/q?stq=10\">Next</a>", ""},
                  {"usual anchor",
                   "<a href=\"http://x/\">x</a> <a href=\"/cgi-bin/query?stq=10&amp;q=a\">"
                   "[Next]</a>",
                   "/cgi-bin/query?stq=10&amp;q=a"},
                  {"absolute address", "<a href=\"http://av.test/q?stq=10\">[Next]</a>",
                   "http://av.test/q?stq=10"},
                  {"only the first marker counts",
                   "<a href=\"/one\">[Next]</a> <a href=\"/two\">[Next]</a>", "/one"},
                  {"nearest quotes, not an href", "\"a\" \"b\" [Next]", "b"},
                  {"empty between the quotes", "x\"\"[Next]", ""},
                  {"marker right after the quote", "x\"ref\"[Next]", "ref"},
                  {"no quote before", "<a href=/next>[Next]</a> \"later\"", ""},
                  {"one quote before", "<a href=\"/next>[Next]</a>", ""},
                  {"marker case-sensitive", "\"/n\">[NEXT]", ""},
                  {"marker at the start", "[Next]\"a\"\"b\"", ""},
                  // The page's first character is never examined.
                  {"opening quote is the first character", "\"/next\">[Next]", ""},
                  {"closing quote second, opening first", "\"\"[Next]", ""},
                  {"opening quote second", "x\"/next\">[Next]", "/next"},
                  {"quote as first character, ref after", "\"ab\"cd\"[Next]", "cd"},
              });
}

TEST(GetMarkedNext, TakesTheFirstPathAfterTheEndMarker) {
  // The result begins with the path start itself and ends before the next quote. No quote is
  // needed in front of the path, so when the closing one is missing the reference runs on through
  // tags and text to a later quote.
  const auto find = [](std::string_view page) { return GetMarkedNext(page, "END", "/p?"); };
  ExpectCases(find,
              {
                  {"empty page", "", ""},
                  {"usual page", "\"/p?early\" END <a href=\"/p?n=2&amp;x\">", "/p?n=2&amp;x"},
                  {"path only before the marker", "<a href=\"/p?n=2\"> END", ""},
                  {"no marker", "<a href=\"/p?n=2\">", ""},
                  {"no path after the marker", "END <a href=\"/q?n=2\">", ""},
                  {"no quote after the path", "END /p?n=2", ""},
                  {"runs on to the next quote", "END /p?n=2> text \"", "/p?n=2> text "},
                  {"path right at the marker", "END/p?x\"", "/p?x"},
                  {"path untrimmed", "END \"/p? a b \t\"", "/p? a b \t"},
              });
  // The path start may begin inside the end marker itself.
  EXPECT_EQ(GetMarkedNext("xAB\"", "AB", "A"), "AB");
}

// The run holds a reference beside its page while it works through the
// page's links; one past any request line a server takes counts as none.
TEST(NextPageFinders, AReferenceLongerThanTheBoundCountsAsNone) {
  // The three bytes of "/p?" count towards the length, so the path is exactly as long as the loop
  // value: once at the bound, which is still accepted, and once a byte over, which gives an empty
  // string.
  for (const std::size_t length : {kMaxReferenceBytes, kMaxReferenceBytes + 1}) {
    const std::string path = "/p?" + std::string(length - 3, 'x');
    const std::string expected = length <= kMaxReferenceBytes ? path : "";
    EXPECT_EQ(GetMarkedNext("END \"" + path + "\"", "END", "/p?"), expected) << length;
    EXPECT_EQ(GetAltaVistaNext("<a href=\"" + path + "\">[Next]"), expected) << length;
  }
}

TEST(NextPageFinders, UseTheirServicesMarkers) {
  // The same path can occur above the result list. Only one behind </PRE></DL> counts, so the
  // earlier /dnquery.xp?a is passed over.
  ExpectCases(GetDejaNewsNext,
              {
                  {"after the list", "\"/dnquery.xp?a\"</PRE></DL><a href=\"/dnquery.xp?s=30\">",
                   "/dnquery.xp?s=30"},
                  {"only before the list", "<a href=\"/dnquery.xp?s=30\"></PRE></DL>", ""},
                  {"no link after the list", "</PRE></DL><a href=\"/other\">", ""},
                  {"marker case-sensitive", "</pre></dl>\"/dnquery.xp?s=30\"", ""},
              });
  // In the last case the link has no quotes of its own, so the next quote in the page, that of the
  // following link, ends the reference, and the tags in between become part of it.
  ExpectCases(
      GetLycosNext,
      {
          {"usual page", "<p><b><a href=\"/cgi-bin/pursuit?first=11\">next</a>",
           "/cgi-bin/pursuit?first=11"},
          {"no quote at all after the path", "<p><b><a href=/cgi-bin/pursuit?x>", ""},
          {"missing own quote runs on", "<p><b><a href=/cgi-bin/pursuit?x>n</a> <a href=\"/y\">",
           "/cgi-bin/pursuit?x>n</a> <a href="},
      });
  // The marker contains a single LF between the two tags. A page with CR LF there, or with
  // nothing, has no next page as far as this finder can tell.
  ExpectCases(GetInfoseekNext,
              {
                  {"LF between the tags", "</dl>\n<p><a href=\"/Titles?qt=a&st=10\">",
                   "/Titles?qt=a&st=10"},
                  {"CR LF between the tags", "</dl>\r\n<p><a href=\"/Titles?qt=a&st=10\">", ""},
                  {"nothing between the tags", "</dl><p><a href=\"/Titles?qt=a\">", ""},
              });
}

TEST(GetWebcrawlerNext, BuildsTheReferenceFromTheCounterAndTerm) {
  // The offset is the counter as given, with nothing added: 25 gives offset=25. The caller must
  // therefore have advanced it already. As no page is passed in, the finder cannot notice that the
  // results have ended, and the term must arrive encoded.
  const std::pair<int, std::string> cases[] = {
      {0, "/cgi-bin/WebQuery?cookie=61480&mode=compact&maxHits=25&offset=0&searchText=a%2Bb+c"},
      {25, "/cgi-bin/WebQuery?cookie=61480&mode=compact&maxHits=25&offset=25&searchText=a%2Bb+c"},
      {50, "/cgi-bin/WebQuery?cookie=61480&mode=compact&maxHits=25&offset=50&searchText=a%2Bb+c"},
      {1234567,
       "/cgi-bin/WebQuery?cookie=61480&mode=compact&maxHits=25&offset=1234567&searchText=a%2Bb+c"},
  };
  for (const auto& [counter, expected] : cases) {
    EXPECT_EQ(GetWebcrawlerNext(counter, "a%2Bb+c"), expected) << counter;
  }
}

}  // namespace
}  // namespace vok::services
