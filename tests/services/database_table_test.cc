/*
 * Checks the table that describes the search services: one row per service, holding its host, its
 * first query and the functions that read links and the next page from an answer. Settings go into
 * MakeDatabaseTable, a row is then found by name, and GetFirstQuery turns the row, an already
 * encoded term and a counter into a request line. Rows found this way are pointers into the table,
 * so the table must stay alive while they are used. The later tests call the functions stored in
 * the rows, to show that each service got its own.
 */
#include "services/database_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vok::services {
namespace {

// Each setting gets a different host, so a row filled from the wrong setting fails its comparison.
// The Deja News value is a suffix with its leading dot: "xp1" + ".dn.test" gives "xp1.dn.test".
ServiceSettings TestSettings() {
  ServiceSettings settings;
  settings.altavista_host = "av.test";
  settings.altavista_own_domain = "own.test";
  settings.dejanews_host_suffix = ".dn.test";
  settings.lycos_host = "ly.test";
  settings.webcrawler_host = "wc.test";
  settings.infoseek_host = "is.test";
  return settings;
}

TEST(DatabaseTable, HoldsTheFiveRowsInTheirFixedOrderWithTheirHosts) {
  const DatabaseTable table = MakeDatabaseTable(TestSettings());
  using Hosts = std::vector<std::string>;
  struct Row {
    std::string name, host;
    Hosts probe_hosts;
    bool pause;
  };
  const Row expected[] = {
      {"Alta Vista", "av.test", {}, false},
      {"Deja News",
       "",
       {"xp1.dn.test", "xp2.dn.test", "xp3.dn.test", "xp4.dn.test", "xp5.dn.test"},
       true},
      {"Lycos", "ly.test", {}, false},
      {"Webcrawler", "wc.test", {}, false},
      {"Infoseek", "is.test", {}, false},
  };
  // The size must match before the loop, as the index runs over the table and also reads expected;
  // a longer table would read past the array's end.
  ASSERT_EQ(table.size(), std::size(expected));
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].name, expected[i].name) << i;
    EXPECT_EQ(table[i].query_host, expected[i].host) << i;
    EXPECT_EQ(table[i].probe_hosts, expected[i].probe_hosts) << i;
    EXPECT_EQ(table[i].has_link_pause, expected[i].pause) << i;
    // Both members are callables, and later tests invoke them without a check of their own.
    EXPECT_TRUE(table[i].extract_links) << i;
    EXPECT_TRUE(table[i].find_next) << i;
  }
}

TEST(DatabaseTable, DefaultSettingsGiveEveryRowAHost) {
  for (const DatabaseEntry& entry : MakeDatabaseTable(ServiceSettings{})) {
    // Deja News is the one built-in row without a fixed query host. It lists five candidates
    // instead, so code that uses the table has to cope with an empty query_host.
    if (entry.name == "Deja News") {
      EXPECT_TRUE(entry.query_host.empty());
      ASSERT_EQ(entry.probe_hosts.size(), 5u);
      EXPECT_EQ(entry.probe_hosts[0], "xp1" + ServiceSettings{}.dejanews_host_suffix);
    } else {
      EXPECT_FALSE(entry.query_host.empty()) << entry.name;
      EXPECT_TRUE(entry.probe_hosts.empty()) << entry.name;
    }
  }
}

TEST(FindDatabase, FindsARowByItsExactCaseSensitiveName) {
  const DatabaseTable table = MakeDatabaseTable(TestSettings());
  // The address is compared, not the contents: the result must be the row inside this table, not a
  // copy of it. The loop variable is a reference for the same reason.
  for (const DatabaseEntry& entry : table) EXPECT_EQ(FindDatabase(table, entry.name), &entry);
  for (const char* name :
       {"", "alta vista", "AltaVista", "Alta Vista ", " Lycos", "Lycos\r", "WebCrawler", "Info"}) {
    // The quotes in the message make a stray blank visible, as in "Alta Vista " or " Lycos".
    // Neither blanks nor case are forgiven, and a miss gives a null pointer.
    EXPECT_EQ(FindDatabase(table, name), nullptr) << '"' << name << '"';
  }
}

TEST(SortedDatabaseNames, ListsTheNamesAlphabeticallyWithOrWithoutATable) {
  const std::vector<std::string> sorted = {"Alta Vista", "Deja News", "Infoseek", "Lycos",
                                           "Webcrawler"};
  // The table's own order ends with Lycos, Webcrawler, Infoseek, so the equal result shows that
  // names are sorted for display and not merely copied. The second call must agree with it without
  // being given settings.
  EXPECT_EQ(SortedDatabaseNames(MakeDatabaseTable(TestSettings())), sorted);
  EXPECT_EQ(BuiltInDatabaseNames(), sorted);
}

TEST(GetFirstQuery, BuildsTheFirstRequestLineOfEachService) {
  const DatabaseTable table = MakeDatabaseTable(TestSettings());
  const std::pair<std::string, std::string> cases[] = {
      {"Alta Vista", "GET /cgi-bin/query?pg=q&what=web&stq=0&fmt=c&q=a%2Bb+%22c+d%22 HTTP/1.0"},
      {"Deja News",
       "GET /dnquery.xp?defaultOp=AND&svcclass=dncurrent&maxhits=30&query=a%2Bb+%22c+d%22 "
       "HTTP/1.0"},
      {"Lycos",
       "GET /cgi-bin/pursuit?query=a%2Bb+%22c+d%22&matchmode=and&minscore=.1&maxhits=10"
       "&terse=terse HTTP/1.0"},
      {"Webcrawler",
       "GET /cgi-bin/WebQuery?cookie=61480&mode=compact&maxHits=25&searchText=a%2Bb+%22c+d%22 "
       "HTTP/1.0"},
      {"Infoseek", "GET /Titles?qt=a%2Bb+%22c+d%22&col=WW&sv=IS&lk=fast HTTP/1.0"},
  };
  for (const auto& [name, expected] : cases) {
    const DatabaseEntry* entry = FindDatabase(table, name);
    ASSERT_NE(entry, nullptr) << name;
    // The term arrives encoded: a%2Bb+%22c+d%22 stands for a+b "c d". Encoding it again would turn
    // %2B into %252B and change what is searched for, so it must appear in the line byte for byte.
    EXPECT_EQ(GetFirstQuery(*entry, "a%2Bb+%22c+d%22", 0), expected) << name;
  }
}

TEST(GetFirstQuery, WritesTheCounterInDecimalAndTheTermUnchanged) {
  const DatabaseTable table = MakeDatabaseTable(TestSettings());
  const DatabaseEntry& altavista = *FindDatabase(table, "Alta Vista");
  EXPECT_EQ(GetFirstQuery(altavista, "x", 1234),
            "GET /cgi-bin/query?pg=q&what=web&stq=1234&fmt=c&q=x HTTP/1.0");
  // Even an ampersand and a byte above 0x7F pass through, so whoever supplies the term is
  // responsible for its encoding.
  EXPECT_EQ(GetFirstQuery(altavista, "&amp;\xE9", 0),
            "GET /cgi-bin/query?pg=q&what=web&stq=0&fmt=c&q=&amp;\xE9 HTTP/1.0");
}

TEST(GetFirstQuery, ARowWithoutARequestLineGivesAnEmptyLine) {
  DatabaseEntry unknown;
  unknown.name = "Archie";
  // A name alone does not make a query. Without first_query_path the result is an empty line,
  // which a caller can test for, rather than a GET with no path.
  EXPECT_EQ(GetFirstQuery(unknown, "x", 0), "");
}

TEST(GetFirstQuery, PutsTheTermAndTheCounterIntoAnyRowsPathInOnePass) {
  // A row made of data alone, as a service of a settings file would be.
  DatabaseEntry row;
  row.name = "Own";
  row.first_query_path = "/find?q={term}&from={counter}&again={term}&{other}";
  const std::pair<std::string, std::string> cases[] = {
      {"kiwi", "GET /find?q=kiwi&from=7&again=kiwi&{other} HTTP/1.0"},
      // Fields that arrive with the term are not filled in again.
      {"{counter}{term}",
       "GET /find?q={counter}{term}&from=7&again={counter}{term}&{other} "
       "HTTP/1.0"},
      {"", "GET /find?q=&from=7&again=&{other} HTTP/1.0"},
  };
  // Text that was put in is not scanned again. With the term "{counter}{term}", a second pass
  // would turn q={counter}{term} into q=7 and so on; the counter from the row's own path still
  // becomes 7. An unknown field such as {other} stays as written.
  for (const auto& [term, expected] : cases) EXPECT_EQ(GetFirstQuery(row, term, 7), expected);
}

TEST(DatabaseTable, RowsUseTheirServicesExtractorsAndFinders) {
  ServiceSettings settings = TestSettings();
  const DatabaseTable table = MakeDatabaseTable(settings);
  // One page carries the markers of all five services, so a row wired to another service's
  // function returns a different link. Alta Vista skips the own.test link and takes is/1, Lycos
  // waits for the parenthesis before ly/1, and Webcrawler waits for the image before wc/1.
  const std::string page =
      "<a href=\"http://own.test/help\">help</a>"
      "<DT><B>\"http://is/1\"<DT>\"http://dn/1\") <a href=\"http://ly/1\""
      "<img src=x><a href=\"http://wc/1\"\n"
      "<a href=\"/next?p=2\">[Next]</a></PRE></DL>\"/dnquery.xp?p=2\""
      "<p><b><a href=\"/cgi-bin/pursuit?p=2\"</dl>\n<p>\"/Titles?p=2\"";
  const std::pair<std::string, std::string> first_link[] = {
      {"Alta Vista", "http://is/1"}, {"Deja News", "http://is/1"}, {"Lycos", "http://ly/1"},
      {"Webcrawler", "http://wc/1"}, {"Infoseek", "http://is/1"},
  };
  for (const auto& [name, link] : first_link) {
    LinkList links;
    ASSERT_TRUE(FindDatabase(table, name)->extract_links(page, &links)) << name;
    ASSERT_FALSE(links.empty()) << name;
    EXPECT_EQ(links.front(), link) << name;
  }
  // Four references are read from the page, and the counter 7 and the term leave no trace in them.
  // The Webcrawler reference is built from exactly those two: offset=7 and searchText=t.
  const std::pair<std::string, std::string> next[] = {
      {"Alta Vista", "/next?p=2"},
      {"Deja News", "/dnquery.xp?p=2"},
      {"Lycos", "/cgi-bin/pursuit?p=2"},
      {"Webcrawler",
       "/cgi-bin/WebQuery?cookie=61480&mode=compact&maxHits=25&offset=7"
       "&searchText=t"},
      {"Infoseek", "/Titles?p=2"},
  };
  for (const auto& [name, reference] : next) {
    EXPECT_EQ(FindDatabase(table, name)->find_next(page, 7, "t"), reference) << name;
  }
}

TEST(DatabaseTable, AltaVistaRowFiltersTheConfiguredOwnDomain) {
  ServiceSettings settings = TestSettings();
  settings.altavista_own_domain = "mine.test";
  const DatabaseTable table = MakeDatabaseTable(settings);
  LinkList links;
  ASSERT_TRUE(FindDatabase(table, "Alta Vista")
                  ->extract_links("\"http://mine.test/a\" \"http://own.test/b\"", &links));
  // With the setting changed to mine.test, a link to own.test passes. The filter therefore follows
  // the settings the table was made from.
  EXPECT_EQ(links, LinkList{"http://own.test/b"});
}

}  // namespace
}  // namespace vok::services
