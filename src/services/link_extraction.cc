#include "services/link_extraction.h"

#include <algorithm>
#include <unordered_set>

#include "platform/ascii.h"
#include "services/html_href.h"

namespace vok::services {
namespace {

// A double quote directly followed by "http" opens a link; the next double
// quote closes it.
constexpr std::string_view kLinkMarker = "\"http";
constexpr char kQuote = '"';
constexpr std::size_t kNone = std::string_view::npos;

// Takes the quoted link whose marker stands at index start. On success sets
// *closing to the index of the closing quote and returns the text strictly
// between the two quotes; returns false when no closing quote follows.
bool TakeQuotedLink(std::string_view page, std::size_t start, std::string_view* link,
                    std::size_t* closing) {
  const std::size_t end = page.find(kQuote, start + 1);
  if (end == kNone) return false;
  *link = page.substr(start + 1, end - start - 1);
  *closing = end;
  return true;
}

// The host is domain itself or a host under it ("www.x.test" under "x.test",
// not "notx.test"); both in lower case.
bool InDomain(std::string_view host, std::string_view domain) {
  if (domain.empty() || host.size() < domain.size()) return false;
  if (!host.ends_with(domain)) return false;
  return host.size() == domain.size() || host[host.size() - domain.size() - 1] == '.';
}

using platform::AsciiLower;

}  // namespace

bool GetAnchoredLinks(std::string_view page, const std::vector<std::string_view>& anchors,
                      LinkList* links) {
  links->clear();
  std::size_t p = 0;
  while (true) {
    std::size_t at = kNone;
    for (std::size_t i = 0; i < anchors.size(); ++i) {
      at = page.find(anchors[i], i == 0 ? p : at);
      // A page without the first anchor has no (further) entries; a first
      // anchor without the second one is a malformed entry.
      if (at == kNone) return i == 0;
    }
    const std::size_t marker = page.find(kLinkMarker, at);
    if (marker == kNone) return false;
    std::string_view link;
    if (!TakeQuotedLink(page, marker, &link, &p)) return false;
    links->push_back(link);
  }
}

bool GetDejaNewsLinks(std::string_view page, LinkList* links) {
  return GetAnchoredLinks(page, {"<DT>"}, links);
}

bool GetLycosLinks(std::string_view page, LinkList* links) {
  return GetAnchoredLinks(page, {") <a href="}, links);
}

bool GetWebcrawlerLinks(std::string_view page, LinkList* links) {
  return GetAnchoredLinks(page, {"<img src=", "<a href="}, links);
}

bool GetInfoseekLinks(std::string_view page, LinkList* links) {
  return GetAnchoredLinks(page, {"<DT><B>"}, links);
}

bool GetAltaVistaLinks(std::string_view page, std::string_view own_domain, LinkList* links) {
  links->clear();
  std::size_t p = 0;
  while (true) {
    const std::size_t marker = page.find(kLinkMarker, p);
    if (marker == kNone) return true;
    std::string_view link;
    // The next search starts at the closing quote itself, so a closing quote
    // directly followed by "http" opens the next link.
    if (!TakeQuotedLink(page, marker, &link, &p)) return false;
    // An empty domain filters nothing: every text contains it.
    if (own_domain.empty() || link.find(own_domain) == kNone) links->push_back(link);
  }
}

bool GetOwnServiceLinks(std::string_view page, const std::vector<std::string>& own_domains,
                        std::string_view begin_marker, std::string_view end_marker,
                        LinkList* links) {
  links->clear();
  std::string_view part = page;
  if (!begin_marker.empty()) {
    const std::size_t begin = part.find(begin_marker);
    if (begin == kNone) return true;
    part.remove_prefix(begin + begin_marker.size());
  }
  if (!end_marker.empty()) part = part.substr(0, part.find(end_marker));

  std::vector<std::string> domains;
  for (const std::string& domain : own_domains) domains.push_back(AsciiLower(domain));
  // Today's result pages link each result two or three times (the title,
  // the address shown under it, a thumbnail); one fetch is enough.
  std::unordered_set<std::string> seen;
  for (auto href = FindHref(part, 0); href; href = FindHref(part, href->end + 1)) {
    std::string address = AddressOfHref(part.substr(href->begin, href->end - href->begin));
    const std::string host = HostOfAddress(address);
    if (host.empty() || std::any_of(domains.begin(), domains.end(),
                                    [&](const std::string& d) { return InDomain(host, d); }))
      continue;
    const std::size_t scheme_end = address.find(':');
    for (std::size_t i = 0; i < scheme_end; ++i) address[i] = AsciiLower(address[i]);
    // A double quote (from &quot;) ends an entry of the list; in an address
    // it is written %22, as a browser sends it.
    for (std::size_t at = address.find('"'); at != std::string::npos; at = address.find('"', at))
      address.replace(at, 1, "%22");
    if (seen.insert(address).second) links->push_back(std::move(address));
  }
  return true;
}

}  // namespace vok::services
