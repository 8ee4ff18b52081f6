#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/link_list.h"
#include "services/service_settings.h"

namespace vok::services {

// The cookie carried in every Webcrawler request.
inline constexpr std::string_view kWebcrawlerCookie = "61480";

// A link extractor bound to its service (Alta Vista's carries its own domain).
using LinkExtractor = std::function<bool(std::string_view page, LinkList* links)>;
// A next-page finder; only Webcrawler's uses the counter and the term.
using NextPageFinder =
    std::function<std::string(std::string_view page, int link_counter, std::string_view term)>;

// One row of the service table.
struct DatabaseEntry {
  std::string name;         // display name; the key a run finds its row by
  std::string query_host;   // empty for Deja News, whose host is probed
  std::string host_suffix;  // Deja News only: ".domain" for "xp1" ... "xp5"
  LinkExtractor extract_links;
  NextPageFinder find_next;
  bool has_link_pause = false;  // Deja News only
};

// The five rows in their fixed order: Alta Vista, Deja News, Lycos,
// Webcrawler, Infoseek.
using DatabaseTable = std::vector<DatabaseEntry>;

DatabaseTable MakeDatabaseTable(const ServiceSettings& settings);

// The row whose name equals name exactly (case-sensitive), or null.
const DatabaseEntry* FindDatabase(const DatabaseTable& table, std::string_view name);

// The five names sorted alphabetically, as the service selector lists them and
// the configuration file counts them: "Alta Vista", "Deja News", "Infoseek",
// "Lycos", "Webcrawler".
std::vector<std::string> SortedDatabaseNames(const DatabaseTable& table);

// The first-page request line of a row, e.g. for Alta Vista
// "GET /cgi-bin/query?pg=q&what=web&stq=0&fmt=c&q=TERM HTTP/1.0"; empty for
// a row whose name has no request line.
std::string GetFirstQuery(const DatabaseEntry& entry, std::string_view encoded_term,
                          int link_counter);

}  // namespace vok::services
