#include "services/database_table.h"

#include <algorithm>

#include "services/link_extraction.h"
#include "services/next_page.h"

namespace vok::services {
namespace {

// Adapts a finder that reads only the page to the common finder shape.
NextPageFinder PageFinder(std::string (*find)(std::string_view page)) {
  return [find](std::string_view page, int, std::string_view) { return find(page); };
}

std::string Counter(int link_counter) { return std::to_string(link_counter); }

}  // namespace

DatabaseTable MakeDatabaseTable(const ServiceSettings& settings) {
  DatabaseTable table;
  table.push_back(
      {"Alta Vista", settings.altavista_host, "",
       [own_domain = settings.altavista_own_domain](std::string_view page, LinkList* links) {
         return GetAltaVistaLinks(page, own_domain, links);
       },
       PageFinder(GetAltaVistaNext), false});
  table.push_back({"Deja News", "", settings.dejanews_host_suffix, GetDejaNewsLinks,
                   PageFinder(GetDejaNewsNext), true});
  table.push_back(
      {"Lycos", settings.lycos_host, "", GetLycosLinks, PageFinder(GetLycosNext), false});
  table.push_back({"Webcrawler", settings.webcrawler_host, "", GetWebcrawlerLinks,
                   [](std::string_view, int link_counter, std::string_view term) {
                     return GetWebcrawlerNext(link_counter, term);
                   },
                   false});
  table.push_back({"Infoseek", settings.infoseek_host, "", GetInfoseekLinks,
                   PageFinder(GetInfoseekNext), false});
  return table;
}

const DatabaseEntry* FindDatabase(const DatabaseTable& table, std::string_view name) {
  for (const DatabaseEntry& entry : table) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

std::vector<std::string> SortedDatabaseNames(const DatabaseTable& table) {
  std::vector<std::string> names;
  names.reserve(table.size());
  for (const DatabaseEntry& entry : table) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

std::string GetFirstQuery(const DatabaseEntry& entry, std::string_view encoded_term,
                          int link_counter) {
  const std::string term(encoded_term);
  if (entry.name == "Alta Vista") {
    return "GET /cgi-bin/query?pg=q&what=web&stq=" + Counter(link_counter) + "&fmt=c&q=" + term +
           " HTTP/1.0";
  }
  if (entry.name == "Deja News") {
    return "GET /dnquery.xp?defaultOp=AND&svcclass=dncurrent&maxhits=30&query=" + term +
           " HTTP/1.0";
  }
  if (entry.name == "Lycos") {
    return "GET /cgi-bin/pursuit?query=" + term +
           "&matchmode=and&minscore=.1&maxhits=10&terse=terse HTTP/1.0";
  }
  if (entry.name == "Webcrawler") {
    return "GET /cgi-bin/WebQuery?cookie=" + std::string(kWebcrawlerCookie) +
           "&mode=compact&maxHits=25&searchText=" + term + " HTTP/1.0";
  }
  if (entry.name == "Infoseek") {
    return "GET /Titles?qt=" + term + "&col=WW&sv=IS&lk=fast HTTP/1.0";
  }
  // A row without a first-page request line; the run reports it.
  return std::string();
}

}  // namespace vok::services
