// The web service's search in its four forms and its search descriptions,
// as the simulator serves them.
#include "simulator/web_formats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange.h"
#include "running_simulator.h"
#include "services/feed_links.h"
#include "services/json_links.h"
#include "services/link_extraction.h"
#include "services/opensearch_description.h"

namespace vok::simulator::testing {
namespace {

using Links = std::vector<std::string>;

// Passed to each of the readers in LinksOf as the service's own host; the descriptions test below
// expects the same name as the imported service's host.
const std::vector<std::string> kOwn = {"search.vok.test"};

// The links of an answer, read as a client of its format reads them.
Links LinksOf(WebFormat format, const std::string& answer) {
  // The HTML reader takes no reason argument, so when an HTML answer can't be read the failure
  // message shows only the answer itself.
  services::LinkList links;
  std::string reason;
  bool read = false;
  switch (format) {
    case WebFormat::kHtml:
      read = services::GetOwnServiceLinks(answer, kOwn, "<ol id=\"results\"", "</ol>", &links);
      break;
    case WebFormat::kRss:
    case WebFormat::kAtom:
      read = services::GetFeedLinks(answer, kOwn, &links, &reason);
      break;
    case WebFormat::kJson:
      read = services::GetJsonLinks(answer, kOwn, &links, &reason);
      break;
  }
  // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void. After
  // a failed read the caller still gets whatever links were gathered, and its own comparison runs
  // too.
  EXPECT_TRUE(read) << reason << "\n" << answer;
  return Links(links.begin(), links.end());
}

// Both ends are included: Apples(4, 6) gives apple4.htm, apple5.htm and apple6.htm in that order,
// and the tests compare order as well as content.
Links Apples(int first, int last) {
  Links links;
  for (int n = first; n <= last; ++n)
    links.push_back("http://pages.vok.test/apple" + std::to_string(n) + ".htm");
  return links;
}

TEST(WebFormats, EachFormatListsTheSamePageOfResults) {
  SimulatorOptions options;
  // With three results a page, the seven apple pages split into 1 to 3, 4 to 6, and 7 alone.
  options.page_sizes.fill(3);
  RunningSimulator sim(FruitPages(), options);
  ASSERT_TRUE(sim.ok());
  // start counts results to skip, so start=3 begins at apple4, while page and pageno count from
  // one: page=2 with count=5 skips five and leaves apple6 and apple7. A page past the end must
  // still be readable but empty, count=0 yields one result, and an unknown format falls back to
  // HTML.
  const struct {
    WebFormat format;
    std::string path;
    std::string type;
    Links links;
  } cases[] = {
      {WebFormat::kHtml, "/search?q=apple&start=3", "text/html", Apples(4, 6)},
      {WebFormat::kRss, "/search?q=apple&format=rss&start=3", "application/rss+xml", Apples(4, 6)},
      {WebFormat::kRss, "/search?q=apple&format=rss&start=1&count=2", "application/rss+xml",
       Apples(2, 3)},
      {WebFormat::kAtom, "/search?q=apple&format=atom&page=2", "application/atom+xml",
       Apples(4, 6)},
      {WebFormat::kAtom, "/search?q=apple&format=atom&page=2&count=5", "application/atom+xml",
       Apples(6, 7)},
      {WebFormat::kJson, "/search?q=apple&format=json&pageno=3", "application/json", Apples(7, 7)},
      {WebFormat::kJson, "/search?q=apple&format=json&pageno=9", "application/json", {}},
      {WebFormat::kJson, "/search?q=apple&format=json&count=0", "application/json", Apples(1, 1)},
      {WebFormat::kHtml, "/search?q=apple&format=gopher", "text/html", Apples(1, 3)},
  };
  for (const auto& c : cases) {
    const Exchanged answer = Get(sim.port(), c.path);
    // The line end right after the type means a charset parameter added to the header would fail
    // this check.
    EXPECT_TRUE(answer.bytes.starts_with("HTTP/1.0 200 OK\r\nContent-Type: " + c.type + "\r\n"))
        << c.path;
    EXPECT_EQ(LinksOf(c.format, answer.bytes), c.links) << c.path;
  }
}

TEST(WebFormats, AnAtomPageLinksItsNextPageInItsOwnForm) {
  SimulatorOptions options;
  options.page_sizes.fill(3);
  RunningSimulator sim(FruitPages(), options);
  ASSERT_TRUE(sim.ok());
  // The next link has to carry the count along, or page 2 would begin after three results instead
  // of two. Page 3 holds only apple7, so it has no next link.
  EXPECT_EQ(services::GetFeedNext(Get(sim.port(), "/search?q=apple&format=atom&count=2").bytes),
            "/search?q=apple&format=atom&page=2&count=2");
  EXPECT_EQ(services::GetFeedNext(Get(sim.port(), "/search?q=apple&format=atom&page=3").bytes), "");
}

TEST(WebFormats, TitlesOfAnyBytesLeaveTheFeedsWellFormed) {
  // XML 1.0 allows neither the control byte 01 nor U+FFFE (EF BF BE), FF is never valid in UTF-8,
  // and the rest are markup characters.
  const PageFiles odd = {{"odd.htm",
                          "<html><head><title>odd \x01\xff<&>\"\xef\xbf\xbe</title></head>"
                          "<body>odd</body></html>"}};
  RunningSimulator sim(odd);
  ASSERT_TRUE(sim.ok());
  for (const WebFormat format : {WebFormat::kRss, WebFormat::kAtom, WebFormat::kJson}) {
    // The query carries the bytes 01 and FF as well, and must still find the page.
    const std::string path = "/search?q=odd+%01%FF&format=" + std::string(WebFormatName(format));
    EXPECT_EQ(LinksOf(format, Get(sim.port(), path).bytes), Links{"http://pages.vok.test/odd.htm"})
        << path;
  }
}

TEST(WebFormats, EachDescriptionIsServedAndImportsAsItsFormat) {
  RunningSimulator sim;
  ASSERT_TRUE(sim.ok());
  const std::pair<const char*, services::ServiceFormat> cases[] = {
      {"html", services::ServiceFormat::kHtml},
      {"rss", services::ServiceFormat::kRss},
      {"atom", services::ServiceFormat::kAtom},
      {"json", services::ServiceFormat::kJson},
  };
  for (const auto& [name, format] : cases) {
    const Exchanged answer = Get(sim.port(), "/opensearch/" + std::string(name) + ".xml");
    // The blank line directly after Content-Type makes this an exact check of the whole header
    // block.
    EXPECT_TRUE(answer.bytes.starts_with(
        "HTTP/1.0 200 OK\r\nContent-Type: application/opensearchdescription+xml\r\n\r\n"));
    services::ImportedService imported;
    std::string reason;
    ASSERT_TRUE(services::ImportOpenSearch(BodyOf(answer.bytes), &imported, &reason)) << reason;
    EXPECT_EQ(imported.service.format, format) << name;
    EXPECT_EQ(imported.service.host, "search.vok.test");
  }
  // Unlike the format parameter of a search, an unknown description name has no fallback.
  EXPECT_TRUE(Get(sim.port(), "/opensearch/gopher.xml").bytes.starts_with("HTTP/1.0 404"));
}

}  // namespace
}  // namespace vok::simulator::testing
