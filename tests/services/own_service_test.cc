// The services of the user's own: links and next pages read from today's
// HTML, and the row a settings file's section becomes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/database_table.h"
#include "services/html_href.h"
#include "services/link_extraction.h"
#include "services/next_page.h"
#include "services/own_service_row.h"

namespace vok::services {
namespace {

// A plain service that the tests change field by field on their own copy. Port, TLS, markers and
// paging keep their defaults, so a test that needs one of them must set it.
OwnService Search() {
  OwnService service;
  service.name = "Search";
  service.host = "search.test";
  service.query_path = "/find?q={terms}&lang=en";
  service.own_domains = {"search.test"};
  return service;
}

// This is the byte scanner, which differs from the tokenizer on purpose in places: an unquoted
// value is no link here, and &nbsp; is left as text instead of being decoded.
TEST(GetOwnServiceLinks, TakesAbsoluteWebAddressesOutsideTheOwnDomainOnce) {
  struct Case {
    const char* what;
    std::string page;
    LinkList links;
  };
  // The references row traces as follows: the outer blank and the line break go, HTTPS is lowered,
  // &amp; and &#38; both become &, and &#x33; becomes 3, which gives b=1&c=2&d=3. Blanks around
  // the equals sign are allowed, but data-href does not count as href. The host is judged from its
  // end by whole labels, after user name and port are taken off, so search.test.evil.test is a
  // foreign host and stays.
  const Case cases[] = {
      {"absolute links in either quote, in any case, own ones dropped",
       "<a href=\"https://a.test/1\">1</a> <A HREF='http://b.test/2'>2</A>"
       "<a href=\"https://search.test/about\"> <a href=\"https://www.search.test/x\">"
       "<a href=\"http://notsearch.test/3\"> <a href=\"https://web.cache.test/c?u=1\">",
       {"https://a.test/1", "http://b.test/2", "http://notsearch.test/3"}},
      {"relative, other schemes, unquoted and attribute look-alikes are not links",
       "<a href=\"/local\"> <a href=\"mailto:x@y.test\"> <a href=http://c.test/u>"
       "<a data-href=\"http://d.test/\"> href=\"ftp://e.test/\" <a href = \"http://f.test/\">",
       {"http://f.test/"}},
      {"character references decoded, blanks and line breaks dropped, scheme lowered",
       "<a href=\" HTTPS://g.test/a?b=1&amp;c=2&#38;d=&#x33;&nbsp;\n\">",
       {"https://g.test/a?b=1&c=2&d=3&nbsp;"}},
      {"an address given twice is fetched once",
       "<h3><a href=\"https://h.test/\">t</a></h3><cite><a href=\"https://h.test/\">u</a></cite>",
       {"https://h.test/"}},
      {"a host with a user name and a port is judged by its host",
       "<a href=\"http://me@search.test:8080/own\"> <a href=\"http://search.test.evil.test/\">",
       {"http://search.test.evil.test/"}},
      {"a value without its closing quote ends the page", "<a href=\"http://i.test/ <b>", {}},
      {"an empty page", "", {}},
  };
  for (const Case& c : cases) {
    // An old entry shows that the extractor clears the list first, also when the page has no
    // links.
    LinkList links{"left over"};
    EXPECT_TRUE(GetOwnServiceLinks(c.page, {"Search.test", "cache.test"}, "", "", &links))
        << c.what;
    EXPECT_EQ(links, c.links) << c.what;
  }
}

// A service at an IPv6 address owns its domain by the address alone, as
// its host is read from its query ("http://[::1]:8888/search?q=..."): its
// own links are dropped whether they write the address in brackets or not.
TEST(GetOwnServiceLinks, DropsTheLinksOfAServiceAtAnIpv6Address) {
  LinkList links;
  // One link carries a port and the other does not; both must be recognised by the bare address
  // ::1.
  EXPECT_TRUE(
      GetOwnServiceLinks("<a href=\"http://[::1]:8888/prefs\"> <a href=\"http://[::1]/x\"> <a "
                         "href=\"http://a.test/\">",
                         {"::1"}, "", "", &links));
  EXPECT_EQ(links, LinkList{"http://a.test/"});
}

TEST(GetOwnServiceLinks, MarkersNarrowThePartOfThePageSearched) {
  const std::string page =
      "<a href=\"https://ad.test/\">ad</a><ol id=\"results\">"
      "<li><a href=\"https://r.test/1\">1</a><li><a href=\"https://r.test/2\">2</a></ol>"
      "<footer><a href=\"https://elsewhere.test/privacy\">privacy</a></footer>";
  // The two markers work independently. With only an end marker the part runs from the start of
  // the page to that marker, so the ad alone is left.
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
      {"<ol id=\"results\">",
       "",
       {"https://r.test/1", "https://r.test/2", "https://elsewhere.test/privacy"}},
      {"", "<ol", {"https://ad.test/"}},
      // No results list: no results, not the whole page.
      {"<ol id=\"none\">", "</ol>", {}},
      // An end marker that is missing lets the part run to the end.
      {"<ol id=\"results\">",
       "</table>",
       {"https://r.test/1", "https://r.test/2", "https://elsewhere.test/privacy"}},
  };
  for (const auto& c : cases) {
    LinkList links;
    EXPECT_TRUE(GetOwnServiceLinks(page, {"search.test"}, c.begin, c.end, &links));
    EXPECT_EQ(links, c.links) << c.begin << " ... " << c.end;
  }
}

// Packed into the page it reads, the extractor decodes each address where
// the list writes it and filters repeats in the page's free end: the links
// are those of an extraction into memory of the list's own, and they stay
// in the page, so a page of links costs no memory beyond its own. Only an
// address that grows past the bytes it was read from moves them out.
TEST(GetOwnServiceLinks, PackedIntoThePageKeepsTheLinksThere) {
  // The place of a value decides whether it can grow. In the second row the raw quote needs two
  // bytes more, which the header before it provides. In the last row six quotes become eighteen
  // bytes: the link takes 32 bytes and the whole page has 28, so it cannot stay. That page also
  // has no tag at all, as the scanner takes an href wherever it stands.
  const struct {
    const char* what;
    std::string page;
    LinkList links;
    bool stays_in_page;
  } cases[] = {
      {"decoded, own dropped, repeats dropped",
       "HTTP/1.0 200 OK\r\n\r\n <a href=\" HTTPS://A.test/x?a=1&amp;b=2\"> <a "
       "href='http://search.test/own'> <a href=\"https://A.test/x?a=1&#38;b=2\"> <a "
       "href=\"http://b.test/&quot;q&quot;\"> <a href=\"https://A.test/x?a=1&b=2\">",
       {"https://A.test/x?a=1&b=2", "http://b.test/%22q%22"},
       true},
      {"a raw double quote in single quotes, written %22 in place",
       "HTTP/1.0 200 OK\r\n\r\n <a href='http://c.test/a\"b'>",
       {"http://c.test/a%22b"},
       true},
      {"a long address, and every other link the same",
       " <a href='http://l.test/" + std::string(100000, 'x') + "&amp;'>" +
           std::string(" <a href=\"http://same.test/\">") + " <a href=\"http://same.test/\">" +
           " <a href=\"http://same.test/\">",
       {"http://l.test/" + std::string(100000, 'x') + "&", "http://same.test/"},
       true},
      {"quotes that outgrow the bytes they came from",
       " href='http://q.test/\"\"\"\"\"\"'",
       {"http://q.test/%22%22%22%22%22%22"},
       false},
  };
  for (const auto& c : cases) {
    // The extraction into the list's own memory runs first and leaves the page unchanged; it is
    // the measure for the packed one.
    LinkList own;
    EXPECT_TRUE(GetOwnServiceLinks(c.page, {"search.test"}, "", "", &own)) << c.what;
    EXPECT_EQ(own, c.links) << c.what;

    // Packing overwrites the page, so each row works on a copy. The copy must outlive the list and
    // must not be resized or reassigned while the list is packed into it, because the links are
    // kept in its bytes.
    std::string page = c.page;
    LinkList packed;
    // Has to come before the extraction, which then reads the very bytes the list writes to. That
    // is sound only as long as the writing stays behind the reading.
    packed.PackInto(page.data(), page.size());
    EXPECT_TRUE(GetOwnServiceLinks(page, {"search.test"}, "", "", &packed)) << c.what;
    EXPECT_EQ(packed, c.links) << c.what;
    // A count of zero means that the list has moved to its own memory. The links are the same
    // either way, so only this check tells the two apart.
    EXPECT_EQ(packed.page_bytes_used() > 0, c.stays_in_page) << c.what;
  }
}

// The search starts where the marker ends and takes the next href, whichever tag it belongs to.
// The value is decoded but stays relative.
TEST(GetHrefAfterMarker, TakesTheFirstHrefAfterTheMarker) {
  const std::string page =
      "<a href=\"/find?q=x&amp;p=1\">1</a> <a class=\"next\" rel=\"next\" "
      "href=\"/find?q=x&amp;p=3\">Next</a> <a href=\"/later\">";
  EXPECT_EQ(GetHrefAfterMarker(page, "rel=\"next\""), "/find?q=x&p=3");
  EXPECT_EQ(GetHrefAfterMarker(page, "class=\"next\""), "/find?q=x&p=3");
  // The marker may be the label of a link, but then the href found is that of the following tag,
  // since the label's own href stands before it.
  EXPECT_EQ(GetHrefAfterMarker(page, "Next</a>"), "/later");
  EXPECT_EQ(GetHrefAfterMarker(page, "rel=\"prev\""), "");
  // The marker includes the last href of the page, so nothing is left to find after it.
  EXPECT_EQ(GetHrefAfterMarker(page, "<a href=\"/later\">"), "");
  // An empty marker finds nothing, unlike an empty begin marker of the link extractors, which
  // stands for the whole page.
  EXPECT_EQ(GetHrefAfterMarker(page, ""), "");
}

TEST(StepOffset, StepsTheParameterOrAddsIt) {
  // An offset already in the address is stepped where it stands: start=10 becomes start=20 with
  // the rest untouched. One that is absent or no number counts as first, so 5 and a step of 10
  // give 15. An added parameter brings its own ? or & only where the address does not end in one.
  // The last row would pass the largest 64-bit value, 9223372036854775807, and gives an empty
  // address instead of wrapping around.
  const struct {
    const char* reference;
    std::int64_t first;
    std::int64_t step;
    const char* stepped;
  } cases[] = {
      {"/find?q=x&start=10", 0, 10, "/find?q=x&start=20"},
      {"/find?start=10&q=x", 0, 10, "/find?start=20&q=x"},
      {"/find?q=x", 0, 10, "/find?q=x&start=10"},
      {"/find?q=x", 1, 1, "/find?q=x&start=2"},
      {"/find", 0, 25, "/find?start=25"},
      {"/find?", 0, 25, "/find?start=25"},
      {"/find?q=x&", 0, 25, "/find?q=x&start=25"},
      // Not the parameter: a longer name, or the name as a value.
      {"/find?restart=5&q=start", 0, 10, "/find?restart=5&q=start&start=10"},
      {"/find?start=ten", 5, 10, "/find?start=15"},
      {"/find?start=-10", 0, 10, "/find?start=0"},
      {"/find?start=9223372036854775800", 0, 10, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StepOffset(c.reference, "start", c.first, c.step), c.stepped) << c.reference;
  }
}

// Follows one service from its settings to the table row and through three ways of paging: by
// marker, not at all, and by a counted parameter. The row is made again after the settings change.
TEST(MakeOwnServiceRow, DescribesTheServiceForTheRun) {
  OwnService service = Search();
  service.tls = true;
  service.query_path = "/find?q={terms}&x={counter}&{terms}";
  service.next_marker = "rel=\"next\"";
  const DatabaseEntry row = MakeOwnServiceRow(service);
  EXPECT_EQ(row.name, "Search");
  EXPECT_EQ(row.query_host, "search.test");
  // No port was set, and the row says so with 0 even though TLS is on.
  EXPECT_EQ(row.query_port, 0);
  EXPECT_TRUE(row.query_tls);
  EXPECT_TRUE(row.users_own);
  EXPECT_TRUE(row.modern_requests);
  EXPECT_TRUE(row.probe_hosts.empty());
  EXPECT_FALSE(row.has_link_pause);
  // Only {terms} is filled in: braces of the user's own address stay braces.
  EXPECT_EQ(GetFirstQuery(row, "a+b", 0), "GET /find?q=a+b&x=%7Bcounter}&a+b HTTP/1.0");

  const std::string page =
      "<a href=\"https://r.test/1\"> <a href=\"https://search.test/x\">"
      "<a rel=\"next\" href=\"?q=a+b&amp;p=2\">";
  LinkList links;
  // The next-page link is relative and the other one belongs to the service, so a single result
  // remains.
  ASSERT_TRUE(row.extract_links(page, &links));
  EXPECT_EQ(links, LinkList{"https://r.test/1"});
  // The address as the page writes it: the run resolves it against the page.
  EXPECT_EQ(GetNextReference(row, page, 0, "a+b", "/find?q=a+b"), "?q=a+b&p=2");

  // Without a marker and without an offset parameter there is no next page, although the page
  // still contains the link that was found before.
  service.tls = false;
  service.next_marker.clear();
  EXPECT_EQ(GetNextReference(MakeOwnServiceRow(service), page, 0, "a+b", "/find?q=a+b"), "");
  // Now the next address is counted from the address last asked for, not read from the page. The
  // first has no parameter, so it counts as 1 and becomes first=11; that one in turn becomes
  // first=21.
  service.port = 8888;
  service.offset_parameter = "first";
  service.first_offset = 1;
  service.results_per_page = 10;
  const DatabaseEntry paged = MakeOwnServiceRow(service);
  EXPECT_EQ(paged.query_port, 8888);
  EXPECT_EQ(GetNextReference(paged, page, 0, "a+b", "/find?q=a+b"), "/find?q=a+b&first=11");
  EXPECT_EQ(GetNextReference(paged, page, 0, "a+b", "/find?q=a+b&first=11"),
            "/find?q=a+b&first=21");
}

// The table keeps the user's services in the order of the settings, after the five built-in ones.
// Sorting applies to the list of names alone, and there within each group, so Alpha follows
// Webcrawler.
TEST(SortedDatabaseNames, ListsTheUsersOwnAfterTheFiveSortedAmongThemselves) {
  ServiceSettings settings;
  for (const char* name : {"Zeta", "Alpha", "Mid"}) {
    OwnService service = Search();
    service.name = name;
    settings.own_services.push_back(service);
  }
  const DatabaseTable table = MakeDatabaseTable(settings);
  // Five built-in rows and three own ones. This must hold before table[5] is read.
  ASSERT_EQ(table.size(), 8u);
  EXPECT_EQ(table[5].name, "Zeta");
  EXPECT_EQ(SortedDatabaseNames(table),
            (std::vector<std::string>{"Alta Vista", "Deja News", "Infoseek", "Lycos", "Webcrawler",
                                      "Alpha", "Mid", "Zeta"}));
  EXPECT_EQ(FindDatabase(table, "Mid")->query_host, "search.test");
}

// Each built-in service finds its next page in its own way: Alta Vista's row reads the link
// labelled [Next], while Webcrawler's builds an address from the offset 3 and the terms t and does
// not look at the page. Neither uses the last argument. A row with nothing set gives an empty
// reference.
TEST(GetNextReference, TheFiveKeepTheirOwnFinders) {
  const DatabaseTable table = MakeDatabaseTable(ServiceSettings{});
  const std::string page = "<a href=\"/next?p=2\">[Next]</a>";
  EXPECT_EQ(GetNextReference(*FindDatabase(table, "Alta Vista"), page, 3, "t", "/ignored"),
            "/next?p=2");
  EXPECT_EQ(GetNextReference(*FindDatabase(table, "Webcrawler"), page, 3, "t", "/ignored"),
            "/cgi-bin/WebQuery?cookie=61480&mode=compact&maxHits=25&offset=3&searchText=t");
  EXPECT_EQ(GetNextReference(DatabaseEntry{}, page, 3, "t", "/x"), "");
}

TEST(HostOfAddress, IsTheLowerCaseHostAlone) {
  // User name and port are cut off, and a closed pair of brackets is removed. Without brackets,
  // fe80::1 is kept whole, as its last colon is not taken for a port. A bracket that is not closed
  // stays in the host, and %25 is not decoded. An address with no host, with another scheme or
  // with none gives an empty string, which callers can take as "no web address".
  const std::pair<const char*, const char*> cases[] = {
      {"http://A.Test/x", "a.test"},
      {"HTTPS://a.test:443", "a.test"},
      {"http://u:p@a.test:1/", "a.test"},
      {"http://[::1]:8080/", "::1"},
      {"http://fe80::1/x", "fe80::1"},
      {"http://[FE80::1%25eth0]/x", "fe80::1%25eth0"},
      {"http://[::1/x", "[::1"},
      {"http://a.test?q", "a.test"},
      {"http:///x", ""},
      {"ftp://a.test/", ""},
      {"a.test/x", ""},
  };
  for (const auto& [address, host] : cases) EXPECT_EQ(HostOfAddress(address), host) << address;
}

}  // namespace
}  // namespace vok::services
