/*
 * Builds the table of search services and answers questions about it: finding a row, listing
 * names, writing the first request and finding the next page. MakeDatabaseTable puts the
 * differences between services into each row as data and callables, so the functions after it work
 * on any row without knowing the service. A run looks up its row, asks GetFirstQueryPath or
 * GetFirstQuery for the first page, then passes each page to GetNextReference until that returns
 * an empty string.
 */
#include "services/database_table.h"

#include <algorithm>
#include <array>

#include "services/link_extraction.h"
#include "services/next_page.h"
#include "services/own_service_row.h"

namespace vok::services {
namespace {

// The built-in rows' names, in the table's order.
constexpr std::string_view kAltaVista = "Alta Vista";
constexpr std::string_view kDejaNews = "Deja News";
constexpr std::string_view kLycos = "Lycos";
constexpr std::string_view kWebcrawler = "Webcrawler";
constexpr std::string_view kInfoseek = "Infoseek";
// Must hold the same names as the built-in rows in MakeDatabaseTable, because BuiltInDatabaseNames
// reads this array and never looks at a table.
constexpr std::array kBuiltInNames = {kAltaVista, kDejaNews, kLycos, kWebcrawler, kInfoseek};

constexpr std::string_view kTermField = "{term}";
constexpr std::string_view kCounterField = "{counter}";

// Deja News answers on five numbered hosts: "xp1" to "xp5" + the suffix.
constexpr int kDejaNewsHosts = 5;

// Adapts a finder that reads only the page to the common finder shape.
NextPageFinder PageFinder(std::string (*find)(std::string_view page)) {
  // Captures the function pointer by value, so the finder stays valid after PageFinder returns;
  // the counter and the term are ignored.
  return [find](std::string_view page, int, std::string_view) { return find(page); };
}

std::vector<std::string> DejaNewsHosts(const std::string& suffix) {
  std::vector<std::string> hosts;
  for (int n = 1; n <= kDejaNewsHosts; ++n) hosts.push_back("xp" + std::to_string(n) + suffix);
  return hosts;
}

// Sets only what the built-in services differ in. The other members keep their defaults: port 0,
// no TLS, classic requests and not the user's own.
DatabaseEntry Row(std::string_view name, std::string query_host, std::string first_query_path,
                  LinkExtractor extract_links, NextPageFinder find_next) {
  DatabaseEntry entry;
  entry.name = std::string(name);
  entry.query_host = std::move(query_host);
  entry.first_query_path = std::move(first_query_path);
  entry.extract_links = std::move(extract_links);
  entry.find_next = std::move(find_next);
  return entry;
}

}  // namespace

DatabaseTable MakeDatabaseTable(const ServiceSettings& settings) {
  DatabaseTable table;
  table.push_back(Row(
      kAltaVista, settings.altavista_host,
      "/cgi-bin/query?pg=q&what=web&stq={counter}&fmt=c&q={term}",
      [own_domain = settings.altavista_own_domain](std::string_view page, LinkList* links) {
        return GetAltaVistaLinks(page, own_domain, links);
      },
      PageFinder(GetAltaVistaNext)));
  // This reference is good only until the next push_back, which may reallocate the vector, so both
  // members are set right away. The query host is empty because probe_hosts supplies the host.
  DatabaseEntry& deja_news = table.emplace_back(
      Row(kDejaNews, "", "/dnquery.xp?defaultOp=AND&svcclass=dncurrent&maxhits=30&query={term}",
          GetDejaNewsLinks, PageFinder(GetDejaNewsNext)));
  deja_news.probe_hosts = DejaNewsHosts(settings.dejanews_host_suffix);
  deja_news.has_link_pause = true;
  table.push_back(Row(kLycos, settings.lycos_host,
                      "/cgi-bin/pursuit?query={term}&matchmode=and&minscore=.1&maxhits=10"
                      "&terse=terse",
                      GetLycosLinks, PageFinder(GetLycosNext)));
  table.push_back(Row(kWebcrawler, settings.webcrawler_host,
                      "/cgi-bin/WebQuery?cookie=" + std::string(kWebcrawlerCookie) +
                          "&mode=compact&maxHits=25&searchText={term}",
                      GetWebcrawlerLinks,
                      [](std::string_view, int link_counter, std::string_view term) {
                        return GetWebcrawlerNext(link_counter, term);
                      }));
  table.push_back(Row(kInfoseek, settings.infoseek_host, "/Titles?qt={term}&col=WW&sv=IS&lk=fast",
                      GetInfoseekLinks, PageFinder(GetInfoseekNext)));
  for (const OwnService& own : settings.own_services) table.push_back(MakeOwnServiceRow(own));
  return table;
}

// The pointer leads into table and dangles once the table is destroyed or its rows are moved. With
// duplicate names the first row wins, so a built-in row hides a user's row of the same name.
const DatabaseEntry* FindDatabase(const DatabaseTable& table, std::string_view name) {
  for (const DatabaseEntry& entry : table) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

std::vector<std::string> SortedDatabaseNames(const DatabaseTable& table) {
  std::vector<std::string> names;
  names.reserve(table.size());
  for (const bool users_own : {false, true}) {
    // Each pass sorts only the names it appended, from first on, so a user's "Aardvark" still
    // comes after "Webcrawler".
    const std::size_t first = names.size();
    for (const DatabaseEntry& entry : table) {
      if (entry.users_own == users_own) names.push_back(entry.name);
    }
    std::sort(names.begin() + static_cast<std::ptrdiff_t>(first), names.end());
  }
  return names;
}

std::vector<std::string> BuiltInDatabaseNames() {
  std::vector<std::string> names(kBuiltInNames.begin(), kBuiltInNames.end());
  std::sort(names.begin(), names.end());
  return names;
}

std::string GetFirstQuery(const DatabaseEntry& entry, std::string_view encoded_term,
                          int link_counter) {
  // A row without a first-page request line; the run reports it.
  if (entry.first_query_path.empty()) return std::string();
  return "GET " + GetFirstQueryPath(entry, encoded_term, link_counter) + " HTTP/1.0";
}

// Copies the path and replaces each field where it stands: "/q?s={counter}&t={term}" with counter
// 20 and term "a+b" gives "/q?s=20&t=a+b". The term must already be encoded, since it goes in byte
// for byte.
std::string GetFirstQueryPath(const DatabaseEntry& entry, std::string_view encoded_term,
                              int link_counter) {
  const std::string_view path = entry.first_query_path;
  const std::string counter = std::to_string(link_counter);
  std::string line;
  // One pass: a term that itself holds "{counter}" goes in as it stands.
  for (std::size_t at = 0; at < path.size();) {
    // Near the end compare sees only the bytes that are left, so a cut-off "{ter" does not match
    // and is copied as plain text.
    if (path.compare(at, kTermField.size(), kTermField) == 0) {
      line += encoded_term;
      at += kTermField.size();
    } else if (path.compare(at, kCounterField.size(), kCounterField) == 0) {
      line += counter;
      at += kCounterField.size();
    } else {
      line += path[at++];
    }
  }
  return line;
}

std::string GetNextReference(const DatabaseEntry& entry, std::string_view page, int link_counter,
                             std::string_view encoded_term, std::string_view page_reference) {
  // Both finders are tested before the call, because calling an empty std::function throws
  // std::bad_function_call.
  if (entry.find_next_from) return entry.find_next_from(page, page_reference);
  if (entry.find_next) return entry.find_next(page, link_counter, encoded_term);
  return std::string();
}

}  // namespace vok::services
