#include "services/own_service_row.h"

#include <utility>

#include "services/html_links.h"
#include "services/next_page.h"

namespace vok::services {
namespace {

constexpr std::string_view kTermsField = "{terms}";

// The row's first query path: "{terms}" becomes the row's "{term}", and
// every other "{" is written "%7B", which means the same in an address, so
// that nothing else in the user's address is taken for a field of the row.
std::string RowTemplate(std::string_view query_path) {
  std::string path;
  for (std::size_t at = 0; at < query_path.size();) {
    if (query_path.compare(at, kTermsField.size(), kTermsField) == 0) {
      path += "{term}";
      at += kTermsField.size();
    } else if (query_path[at] == '{') {
      path += "%7B";
      ++at;
    } else {
      path += query_path[at++];
    }
  }
  return path;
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
  entry.first_query_path = RowTemplate(service.query_path);
  entry.extract_links = [own_domains = service.own_domains, begin = service.begin_marker,
                         end = service.end_marker](std::string_view page, LinkList* links) {
    return GetHtmlLinks(page, own_domains, begin, end, links);
  };
  if (!service.offset_parameter.empty()) {
    entry.find_next_from = [parameter = service.offset_parameter, first = service.first_offset,
                            step = service.results_per_page](std::string_view,
                                                             std::string_view reference) {
      return StepOffset(reference, parameter, first, step);
    };
  } else if (!service.next_marker.empty()) {
    entry.find_next = [marker = service.next_marker](std::string_view page, int, std::string_view) {
      return GetHrefAfterMarker(page, marker);
    };
  }
  return entry;
}

}  // namespace vok::services
