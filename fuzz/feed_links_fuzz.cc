// Feeds arbitrary answers to the readers of result feeds, of a metasearch
// instance's JSON and of search descriptions, and checks what they promise:
// a refusal comes with a reason and no links; every link is an absolute
// http:// or https:// address off the service's own domain, holds no double
// quote, is no longer than a reference may be, and stands once; a feed's
// next page is no longer than a reference may be; a description that makes
// a section names the service in its header and leaves it a query.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "net/web_address.h"
#include "services/feed_links.h"
#include "services/html_href.h"
#include "services/json_links.h"
#include "services/next_page.h"
#include "services/opensearch_description.h"

namespace {

const std::vector<std::string> kOwnDomains = {"search.vok.test"};

using Reader = bool (*)(std::string_view, const std::vector<std::string>&, vok::services::LinkList*,
                        std::string*);

void Check(Reader read, std::string_view answer) {
  using namespace vok::services;
  LinkList links{"left over from the page before"};
  std::string reason;
  if (!read(answer, kOwnDomains, &links, &reason)) {
    if (reason.empty() || !links.empty()) std::abort();
    return;
  }
  std::set<std::string_view> seen;
  for (const auto& link : links) {
    if (!vok::net::IsWebAddress(link) || link.find('"') != std::string_view::npos) std::abort();
    if (link.size() > kMaxReferenceBytes * 3) std::abort();  // %22 for each quote
    const std::string host = HostOfAddress(link);
    if (host.empty() || host == "search.vok.test" || host.ends_with(".search.vok.test"))
      std::abort();
    if (!seen.insert(link).second) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vok::services;
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const std::string answer = "HTTP/1.0 200 OK\r\n\r\n" + std::string(body);
  Check(GetFeedLinks, answer);
  Check(GetJsonLinks, answer);
  if (GetFeedNext(answer).size() > kMaxReferenceBytes) std::abort();

  ImportedService imported;
  std::string reason;
  if (ImportOpenSearch(body, &imported, &reason)) {
    if (!imported.section.starts_with("[service:" + imported.name + "]\n")) std::abort();
    if (imported.section.find("\nquery=http") == std::string::npos) std::abort();
    if (imported.name.find(']') != std::string::npos) std::abort();
  } else if (reason.empty()) {
    std::abort();
  }
  return 0;
}
