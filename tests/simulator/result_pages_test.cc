// The simulator's result pages read back by the client's own extractors and
// next-page finders, service by service, over real loopback connections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange.h"
#include "net/url_parts.h"
#include "running_simulator.h"
#include "services/database_table.h"
#include "services/own_service_row.h"

namespace vok::simulator::testing {
namespace {

using services::DatabaseEntry;
using services::LinkList;

SimulatorOptions PagesOf(std::size_t size) {
  SimulatorOptions options;
  options.page_sizes.fill(size);
  return options;
}

struct Walk {
  LinkList links;
  std::vector<std::string> sent;  // request lines, in order
  bool extract_failed = false;
  std::string last_next;
};

// Does what a run does with result pages: the first request line, then the
// finder's reference after each page, until a page has no links or no next
// reference. Bounded, in case paging never ends.
Walk WalkResults(int port, const DatabaseEntry& entry, const std::string& term) {
  Walk walk;
  std::string line = services::GetFirstQuery(entry, term, 0);
  for (int page = 0; page < 20; ++page) {
    walk.sent.push_back(line);
    const Exchanged answer = Exchange(port, line + "\r\n\r\n");
    EXPECT_TRUE(answer.closed) << line;
    LinkList links;
    if (!entry.extract_links(answer.bytes, &links)) {
      walk.extract_failed = true;
      break;
    }
    walk.last_next = entry.find_next(answer.bytes, static_cast<int>(walk.links.size()), term);
    if (links.empty()) break;
    for (const std::string_view link : links) walk.links.push_back(link);
    if (walk.last_next.empty()) break;
    line = "GET " + walk.last_next + " HTTP/1.0";
  }
  return walk;
}

LinkList Pages(const std::vector<std::string>& names) {
  LinkList links;
  for (const std::string& name : names) links.push_back("http://pages.vok.test/" + name);
  return links;
}

TEST(SimulatorResultPages, EveryServicePagesThroughEveryMatchOnceAndStops) {
  RunningSimulator sim(FruitPages(), PagesOf(3));
  ASSERT_TRUE(sim.ok());
  const LinkList expected =
      Pages({"apple1.htm", "apple2.htm", "apple3.htm", "apple4.htm", "apple5.htm", "apple6.htm",
             "apple7.htm", "banana1.htm", "banana2.html"});
  std::vector<std::string> all_sent;
  for (const DatabaseEntry& entry : ClientTable()) {
    const Walk walk = WalkResults(sim.port(), entry, "Apple+banana");
    EXPECT_FALSE(walk.extract_failed) << entry.name;
    EXPECT_EQ(walk.links, expected) << entry.name;
    // Three full pages; Webcrawler's client then asks once more and gets a
    // page without entries, which ends its run.
    const std::size_t requests = entry.name == "Webcrawler" ? 4 : 3;
    EXPECT_EQ(walk.sent.size(), requests) << entry.name;
    all_sent.insert(all_sent.end(), walk.sent.begin(), walk.sent.end());
  }
  EXPECT_EQ(sim.request_lines(), all_sent);
}

// A term with the bytes that end a query parameter, start another or start
// a fragment reaches every service whole in the client's encoding, on the
// first page and on every later one.
TEST(SimulatorResultPages, AnEncodedTermWithQuerySeparatorsIsDecodedWhole) {
  RunningSimulator sim(FruitPages(), PagesOf(3));
  ASSERT_TRUE(sim.ok());
  const std::string term = net::EncodeQuery("banana&x=1 #apple");
  for (const DatabaseEntry& entry : ClientTable()) {
    const Walk walk = WalkResults(sim.port(), entry, term);
    EXPECT_FALSE(walk.extract_failed) << entry.name;
    EXPECT_EQ(walk.links.size(), 9u) << entry.name;
    for (const std::string& line : walk.sent) {
      EXPECT_NE(line.find(term), std::string::npos) << entry.name << ": " << line;
    }
  }
}

TEST(SimulatorResultPages, WebcrawlerOffsetNamesThePageJustRead) {
  RunningSimulator sim(FruitPages(), PagesOf(3));
  ASSERT_TRUE(sim.ok());
  const Walk walk =
      WalkResults(sim.port(), *services::FindDatabase(ClientTable(), "Webcrawler"), "apple");
  EXPECT_EQ(walk.sent, (std::vector<std::string>{
                           "GET /cgi-bin/WebQuery?cookie=61480&mode=compact&maxHits=25&"
                           "searchText=apple HTTP/1.0",
                           "GET /cgi-bin/WebQuery?cookie=61480&mode=compact&maxHits=25&offset=0&"
                           "searchText=apple HTTP/1.0",
                           "GET /cgi-bin/WebQuery?cookie=61480&mode=compact&maxHits=25&offset=3&"
                           "searchText=apple HTTP/1.0",
                           "GET /cgi-bin/WebQuery?cookie=61480&mode=compact&maxHits=25&offset=6&"
                           "searchText=apple HTTP/1.0"}));
  EXPECT_EQ(walk.links.size(), 7u);
}

TEST(SimulatorResultPages, NoMatchGivesAPageWithoutLinksOrNext) {
  RunningSimulator sim;
  ASSERT_TRUE(sim.ok());
  for (const DatabaseEntry& entry : ClientTable()) {
    for (const std::string term : {"cherry", "", "+", "%22%22"}) {
      const Walk walk = WalkResults(sim.port(), entry, term);
      EXPECT_FALSE(walk.extract_failed) << entry.name << " " << term;
      EXPECT_TRUE(walk.links.empty()) << entry.name << " " << term;
      EXPECT_EQ(walk.sent.size(), 1u) << entry.name << " " << term;
      if (entry.name != "Webcrawler") {
        EXPECT_EQ(walk.last_next, "") << entry.name;
      }
    }
  }
}

TEST(SimulatorResultPages, DefaultPageSizesAreWhatEachServiceAsks) {
  PageFiles many;
  for (int i = 0; i < 40; ++i) many.push_back({"p" + std::to_string(100 + i) + ".htm", "kiwi"});
  RunningSimulator sim(many);
  ASSERT_TRUE(sim.ok());
  const std::pair<const char*, std::size_t> cases[] = {
      {"Alta Vista", 10}, {"Deja News", 30}, {"Lycos", 10}, {"Webcrawler", 25}, {"Infoseek", 10}};
  for (const auto& [name, size] : cases) {
    const DatabaseEntry& entry = *services::FindDatabase(ClientTable(), name);
    const Exchanged answer =
        Exchange(sim.port(), services::GetFirstQuery(entry, "kiwi", 0) + "\r\n\r\n");
    LinkList links;
    ASSERT_TRUE(entry.extract_links(answer.bytes, &links)) << name;
    EXPECT_EQ(links.size(), size) << name;
  }
}

TEST(SimulatorResultPages, StartsPastTheEndGiveNoLinksAndNoNext) {
  RunningSimulator sim(FruitPages(), PagesOf(3));
  ASSERT_TRUE(sim.ok());
  const DatabaseEntry& lycos = *services::FindDatabase(ClientTable(), "Lycos");
  for (const std::string start : {"9", "10", "18446744073709551615", "-1", "x"}) {
    const Exchanged answer = Exchange(
        sim.port(), "GET /cgi-bin/pursuit?query=apple+banana&first=" + start + " HTTP/1.0\r\n\r\n");
    LinkList links;
    ASSERT_TRUE(lycos.extract_links(answer.bytes, &links)) << start;
    // A start that is not a number reads as the first page.
    EXPECT_EQ(links.size(), start == "-1" || start == "x" ? 3u : 0u) << start;
    if (links.empty()) {
      EXPECT_EQ(lycos.find_next(answer.bytes, 0, ""), "") << start;
    }
  }
  const Exchanged webcrawler =
      Exchange(sim.port(),
               "GET /cgi-bin/WebQuery?cookie=61480&offset=18446744073709551615&searchText=apple "
               "HTTP/1.0\r\n\r\n");
  LinkList links;
  ASSERT_TRUE(
      services::FindDatabase(ClientTable(), "Webcrawler")->extract_links(webcrawler.bytes, &links));
  EXPECT_TRUE(links.empty());
}

TEST(SimulatorResultPages, TermIsMadeSafeInTheNextReference) {
  RunningSimulator sim(FruitPages(), PagesOf(1));
  ASSERT_TRUE(sim.ok());
  const DatabaseEntry& lycos = *services::FindDatabase(ClientTable(), "Lycos");
  // A term no client would send as it is: a quote and markup must not break
  // the page's href, and the reference must still find the same results.
  const Exchanged answer =
      Exchange(sim.port(), "GET /cgi-bin/pursuit?query=apple\"<b>&matchmode=and HTTP/1.0\r\n\r\n");
  const std::string next = lycos.find_next(answer.bytes, 0, "");
  EXPECT_EQ(next,
            "/cgi-bin/pursuit?query=apple%22%3Cb%3E&matchmode=and&minscore=.1&maxhits=10&"
            "terse=terse&first=1");
  EXPECT_EQ(answer.bytes.find("<b>&"), std::string::npos);
}

// The web service's page as a service of the user's own reads it: the
// markers keep the header's and footer's links out, each result counts once,
// and the relative next link leads to the following page.
TEST(SimulatorResultPages, TheWebServicesPageReadsAsTodaysHtml) {
  SimulatorOptions options = PagesOf(3);
  options.web_links = "https://pages.vok.test:8443";
  RunningSimulator sim(FruitPages(), options);
  ASSERT_TRUE(sim.ok());
  services::OwnService own;
  own.name = "Web";
  own.host = "search.vok.test";
  own.own_domains = {"search.vok.test"};
  own.query_path = "/search?q={terms}";
  own.next_marker = "rel=\"next\"";
  const Exchanged answer = Get(sim.port(), "/search?q=apple");
  EXPECT_EQ(answer.bytes.find("HTTP/1.0 200 OK\r\n"), 0u);
  // Without markers the footer's link to another host counts too.
  LinkList links;
  ASSERT_TRUE(services::MakeOwnServiceRow(own).extract_links(answer.bytes, &links));
  EXPECT_EQ(
      links,
      (LinkList{"https://pages.vok.test:8443/apple1.htm", "https://pages.vok.test:8443/apple2.htm",
                "https://pages.vok.test:8443/apple3.htm", "https://elsewhere.vok.test/privacy"}));

  own.begin_marker = "<ol id=\"results\"";
  own.end_marker = "</ol>";
  const services::DatabaseEntry row = services::MakeOwnServiceRow(own);
  ASSERT_TRUE(row.extract_links(answer.bytes, &links));
  EXPECT_EQ(links, (LinkList{"https://pages.vok.test:8443/apple1.htm",
                             "https://pages.vok.test:8443/apple2.htm",
                             "https://pages.vok.test:8443/apple3.htm"}));
  EXPECT_EQ(services::GetNextReference(row, answer.bytes, 0, "apple", "/search?q=apple"),
            "/search?q=apple&start=3");

  const Exchanged last = Get(sim.port(), "/search?q=apple&start=6");
  ASSERT_TRUE(row.extract_links(last.bytes, &links));
  EXPECT_EQ(links, LinkList{"https://pages.vok.test:8443/apple7.htm"});
  EXPECT_EQ(services::GetNextReference(row, last.bytes, 0, "apple", "/search?q=apple&start=6"), "");
  // Without web_links the links are plain http:// ones.
  RunningSimulator plain(FruitPages(), PagesOf(3));
  ASSERT_TRUE(plain.ok());
  ASSERT_TRUE(row.extract_links(Get(plain.port(), "/search?q=banana").bytes, &links));
  EXPECT_EQ(links,
            (LinkList{"http://pages.vok.test/banana1.htm", "http://pages.vok.test/banana2.html"}));
}

}  // namespace
}  // namespace vok::simulator::testing
