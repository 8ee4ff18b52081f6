// Feeds arbitrary result pages to what a service of the user's own reads
// them with, and checks what it promises: every link is an absolute
// http:// or https:// address off the service's own domain, holds no double
// quote, and stands once; the links packed into a copy of the page are the
// same; the next page's address is found without fault, and a reference
// taken from the page can be stepped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "net/web_address.h"
#include "services/html_href.h"
#include "services/link_extraction.h"
#include "services/next_page.h"

namespace {

const std::vector<std::string> kOwnDomains = {"search.vok.test", "cache.test"};

bool Extract(std::string_view page, vok::services::LinkList* links) {
  // The first bytes, when they are there, choose the markers, so that the
  // narrowing is fuzzed too.
  const std::string_view begin = page.size() > 8 ? page.substr(0, 4) : std::string_view();
  const std::string_view end = page.size() > 8 ? page.substr(4, 4) : std::string_view();
  return vok::services::GetOwnServiceLinks(page, kOwnDomains, begin, end, links);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vok::services;
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  LinkList links{"left over from the page before"};
  if (!Extract(page, &links)) std::abort();
  std::set<std::string_view> seen;
  for (const auto& link : links) {
    if (!vok::net::IsWebAddress(link) || link.find('"') != std::string_view::npos) std::abort();
    const std::string host = HostOfAddress(link);
    if (host.empty() || host == "search.vok.test" || host.ends_with(".cache.test")) std::abort();
    if (!seen.insert(link).second) std::abort();
  }
  std::string copy(page);
  LinkList in_page{"left over from the page before"};
  in_page.PackInto(copy.data(), copy.size());
  if (!Extract(copy, &in_page) || !(in_page == links)) std::abort();

  const std::string next = GetHrefAfterMarker(page, "rel=\"next\"");
  if (next.size() > page.size()) std::abort();
  const std::string stepped = StepOffset(next, "start", 0, 10);
  if (!stepped.empty() && stepped.find("start=") == std::string::npos) std::abort();
  return 0;
}
