#pragma once

#include <functional>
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
// A link extractor that says why a page is none of its service's: on false,
// *reason holds a sentence that names the fault.
using CheckedLinkExtractor =
    std::function<bool(std::string_view page, LinkList* links, std::string* reason)>;
// A next-page finder; only Webcrawler's uses the counter and the term.
using NextPageFinder =
    std::function<std::string(std::string_view page, int link_counter, std::string_view term)>;
// A next-page finder that reads the reference the page was asked for too:
// a page that links to the next one relative to itself, or a service paged
// by a parameter of the request.
using NextReferenceFinder =
    std::function<std::string(std::string_view page, std::string_view page_reference)>;

// One row of the service table. A row says everything a run needs to know
// about its service, so a service is added by adding a row: nothing decides
// anything by a row's name but FindDatabase. Every member but the extractor
// and the finder is plain data, as a settings file could give it.
struct DatabaseEntry {
  std::string name;  // display name; the key a run finds its row by
  // The host of every request of a run; unused when probe_hosts has any.
  std::string query_host;
  // The port of the query host: 0 stands for the port every connection
  // takes that names none (the configured one), or 443 over TLS.
  int query_port = 0;
  // The service is asked over TLS (an https:// service).
  bool query_tls = false;
  // The service's requests, and those of the links it gives, are modern
  // ones: a Host and a User-Agent header, redirects followed, references
  // resolved against the page they came from. Off for the historical
  // services, whose requests are the request line alone, unless the
  // network settings turn it on for every service.
  bool modern_requests = false;
  // A service of the user's own, from the services settings file: listed
  // after the built-in ones.
  bool users_own = false;
  // The path of the first result page's request. "{term}" stands for the
  // encoded search term and "{counter}" for the run's link counter in
  // decimal; the rest is sent as it stands. Empty: the row has no request.
  std::string first_query_path;
  // Hosts tried in turn at run start when there are any: the first that
  // accepts a connection is the run's host (see GetQueryHost).
  std::vector<std::string> probe_hosts;
  LinkExtractor extract_links;
  // When set, used in place of extract_links: a page it refuses fails as a
  // result page that could not be received does, with the reason it gives,
  // and counts as a failed attempt (the service may have been cut short).
  CheckedLinkExtractor read_links;
  NextPageFinder find_next;
  // When set, used in place of find_next (see GetNextReference).
  NextReferenceFinder find_next_from;
  bool has_link_pause = false;  // a pause after every link
};

// The five rows in their fixed order: Alta Vista, Deja News, Lycos,
// Webcrawler, Infoseek; then one row per service of the user's own, in the
// order of the settings.
using DatabaseTable = std::vector<DatabaseEntry>;

DatabaseTable MakeDatabaseTable(const ServiceSettings& settings);

// The row whose name equals name exactly (case-sensitive), or null.
const DatabaseEntry* FindDatabase(const DatabaseTable& table, std::string_view name);

// The names of a table as the service selector lists them and the
// configuration file counts them: the built-in rows' names sorted
// alphabetically, then those of the user's own, sorted likewise. The five
// keep their positions 0 to 4 whatever the user adds.
std::vector<std::string> SortedDatabaseNames(const DatabaseTable& table);

// SortedDatabaseNames of the built-in table, without building one: "Alta
// Vista", "Deja News", "Infoseek", "Lycos", "Webcrawler".
std::vector<std::string> BuiltInDatabaseNames();

// The first-page request line of a row: "GET ", the row's first query path
// with the term and the counter put in, " HTTP/1.0"; e.g. for Alta Vista
// "GET /cgi-bin/query?pg=q&what=web&stq=0&fmt=c&q=TERM HTTP/1.0". Empty for
// a row without a first query path.
std::string GetFirstQuery(const DatabaseEntry& entry, std::string_view encoded_term,
                          int link_counter);
// The path of that line alone: the row's first query path with the term
// and the counter put in. Empty for a row without one.
std::string GetFirstQueryPath(const DatabaseEntry& entry, std::string_view encoded_term,
                              int link_counter);

// The reference (path and query) of the first result page: the row's first
// query path with the term and the counter put in. Empty for a row without
// one.
std::string GetFirstQueryPath(const DatabaseEntry& entry, std::string_view encoded_term,
                              int link_counter);

// The reference of the result page after page, which was asked for with
// page_reference: what the row's find_next_from gives when it has one, else
// its find_next; empty when it has neither or there is no further page.
std::string GetNextReference(const DatabaseEntry& entry, std::string_view page, int link_counter,
                             std::string_view encoded_term, std::string_view page_reference);

}  // namespace vok::services
