// Feeds arbitrary result pages to the tokenizer's reader of a service of the
// user's own and checks what it promises: every link is an absolute
// http:// or https:// address off the service's own domains, holds no byte
// a request line could not carry as it is (a blank, a control byte, a
// quote, a byte beyond ASCII), and stands once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "net/web_address.h"
#include "services/html_href.h"
#include "services/html_links.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vok::services;
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  const std::string_view begin = page.size() > 8 ? page.substr(0, 4) : std::string_view();
  const std::string_view end = page.size() > 8 ? page.substr(4, 4) : std::string_view();
  LinkList links{"left over from the page before"};
  if (!GetHtmlLinks(page, {"search.vok.test", "cache.test"}, begin, end, &links)) std::abort();
  std::set<std::string_view> seen;
  for (const auto& link : links) {
    if (!vok::net::IsWebAddress(link)) std::abort();
    for (const char c : link) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte <= 0x20 || byte >= 0x7f || c == '"' || c == '<' || c == '>') std::abort();
    }
    const std::string host = HostOfAddress(link);
    if (host.empty() || host == "search.vok.test" || host.ends_with(".cache.test")) std::abort();
    if (!seen.insert(link).second) std::abort();
  }
  return 0;
}
