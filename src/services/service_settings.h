#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/service_format.h"

namespace vok::services {

// A search service of the user's own, as the services settings file
// describes it: where its queries go, how its result pages give their links
// and how they lead to the next one. Plain data; the settings file's reader
// has checked it (MakeOwnServiceRow says what a row needs).
struct OwnService {
  std::string name;
  // Where every request of a run goes: over TLS for an https:// query
  // address, the host, and the port the address names (0 when it names
  // none).
  bool tls = false;
  std::string host;
  int port = 0;
  // How the result pages give their links.
  ServiceFormat format = ServiceFormat::kHtml;
  // The path and query of the first result page, with "{terms}" (or
  // "{searchTerms}") where the encoded search term goes, e.g.
  // "/search?q={terms}", and any of the paging fields of query_template.h.
  std::string query_path;
  // Links to these hosts, or to any host under one of them, are the
  // service's own (or of no interest) and are not fetched.
  std::vector<std::string> own_domains;
  // When not empty, links are taken only after the first begin_marker and
  // before the first end_marker after it.
  std::string begin_marker;
  std::string end_marker;
  // The next result page: the request with offset_parameter stepped by
  // results_per_page (starting from first_offset, the value that stands for
  // the first page), and the query's paging fields stepped, if it has any;
  // else, for HTML, the first href after next_marker; for a feed, the next
  // page the feed names; for JSON, the parameter "pageno" stepped by one
  // from 1. Else the service is asked for one page.
  std::string next_marker;
  std::string offset_parameter;
  std::int64_t first_offset = 0;
  // Also the value of the query's {count} and the step of its {startIndex}
  // (10 when it is 0).
  std::int64_t results_per_page = 0;
  // The first values of the query's {startIndex} and {startPage}, as a
  // search description's indexOffset and pageOffset give them.
  std::int64_t index_offset = 1;
  std::int64_t page_offset = 1;
};

// The per-service settings. The built-in defaults name the services'
// historical hosts; a services settings file overrides any of them and adds
// the services of the user's own.
struct ServiceSettings {
  std::string altavista_host = "altavista.digital.com";
  std::string altavista_own_domain = "digital.com";
  std::string dejanews_host_suffix = ".dejanews.com";
  std::string lycos_host = "www.lycos.com";
  std::string webcrawler_host = "www.webcrawler.com";
  std::string infoseek_host = "guide-p.infoseek.com";
  std::vector<OwnService> own_services{};
};

}  // namespace vok::services
