#include "services/own_service_row.h"

#include <utility>

#include "services/feed_links.h"
#include "services/html_links.h"
#include "services/json_links.h"
#include "services/next_page.h"
#include "services/query_template.h"

namespace vok::services {
namespace {

ExpandedQuery Expand(const OwnService& service) {
  QueryPaging paging;
  if (service.results_per_page > 0) paging.count = service.results_per_page;
  paging.index_offset = service.index_offset;
  paging.page_offset = service.page_offset;
  ExpandedQuery expanded;
  std::string unused;
  ExpandQueryTemplate(service.query_path, paging, &expanded, &unused);
  return expanded;
}

// Reads the links of one format, with the reason when a page is none of it.
template <bool (*Read)(std::string_view, const std::vector<std::string>&, LinkList*, std::string*)>
void SetReader(const OwnService& service, DatabaseEntry* entry) {
  entry->read_links = [own_domains = service.own_domains](std::string_view page, LinkList* links,
                                                          std::string* reason) {
    return Read(page, own_domains, links, reason);
  };
  entry->extract_links = [read = entry->read_links](std::string_view page, LinkList* links) {
    std::string reason;
    return read(page, links, &reason);
  };
}

}  // namespace

DatabaseEntry MakeOwnServiceRow(const OwnService& service) {
  DatabaseEntry entry;
  entry.name = service.name;
  entry.query_host = service.host;
  entry.query_tls = service.tls;
  entry.query_port = service.port;
  entry.users_own = true;
  entry.modern_requests = true;
  ExpandedQuery expanded = Expand(service);
  entry.first_query_path = std::move(expanded.row_path);
  std::vector<SteppedParameter> stepped = std::move(expanded.stepped);
  if (!service.offset_parameter.empty())
    stepped.push_back({service.offset_parameter, service.first_offset, service.results_per_page});

  switch (service.format) {
    case ServiceFormat::kHtml:
      entry.extract_links = [own_domains = service.own_domains, begin = service.begin_marker,
                             end = service.end_marker](std::string_view page, LinkList* links) {
        return GetHtmlLinks(page, own_domains, begin, end, links);
      };
      if (stepped.empty() && !service.next_marker.empty()) {
        entry.find_next = [marker = service.next_marker](std::string_view page, int,
                                                         std::string_view) {
          return GetHrefAfterMarker(page, marker);
        };
      }
      break;
    case ServiceFormat::kRss:
    case ServiceFormat::kAtom:
      SetReader<GetFeedLinks>(service, &entry);
      if (stepped.empty()) {
        entry.find_next = [](std::string_view page, int, std::string_view) {
          return GetFeedNext(page);
        };
      }
      break;
    case ServiceFormat::kJson:
      SetReader<GetJsonLinks>(service, &entry);
      // A metasearch instance numbers its result pages from 1 in "pageno".
      if (stepped.empty()) stepped.push_back({"pageno", 1, 1});
      break;
  }
  if (!stepped.empty()) {
    entry.find_next_from = [stepped = std::move(stepped)](std::string_view,
                                                          std::string_view reference) {
      return StepParameters(reference, stepped);
    };
  }
  return entry;
}

}  // namespace vok::services
