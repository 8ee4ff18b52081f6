#include "services/link_extraction.h"

#include <algorithm>

#include "platform/ascii.h"
#include "services/html_href.h"
#include "services/own_links.h"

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

using platform::AsciiLower;

// The host is domain itself or a host under it ("www.x.test" under "x.test",
// not "notx.test"); host in any letter case, domain in lower case.
bool InDomain(std::string_view host, std::string_view domain) {
  if (domain.empty() || host.size() < domain.size()) return false;
  if (!platform::EqualsNoCase(host.substr(host.size() - domain.size()), domain)) return false;
  return host.size() == domain.size() || host[host.size() - domain.size() - 1] == '.';
}

// Writes each of the quotes double quotes of the size bytes at text as
// %22, from the end backwards; text has room for 2 * quotes bytes more.
void EscapeQuotesInPlace(char* text, std::size_t size, std::size_t quotes) {
  for (std::size_t from = size, to = size + 2 * quotes; quotes > 0;) {
    const char c = text[--from];
    if (c != '"') {
      text[--to] = c;
      continue;
    }
    text[--to] = '2';
    text[--to] = '2';
    text[--to] = '%';
    --quotes;
  }
}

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
  std::string scratch;
  for (auto href = FindHref(part, 0); href; href = FindHref(part, href->end + 1)) {
    const std::string_view value = part.substr(href->begin, href->end - href->begin);
    // The closing quote is read; the next search starts after it.
    const char* const read_end = part.data() + href->end + 1;
    // Decoded where the list writes its next link, when the list lies in
    // the page: a link costs no memory of its own however long it is.
    char* out = links->page_tail(read_end);
    if (out == nullptr || out > value.data()) {
      scratch.resize(value.size());
      out = scratch.data();
    }
    std::size_t size = DecodeHref(value, out);
    const std::string_view host = HostPartOfAddress({out, size});
    if (host.empty() || std::any_of(domains.begin(), domains.end(),
                                    [&](const std::string& d) { return InDomain(host, d); }))
      continue;
    for (std::size_t i = 0; out[i] != ':'; ++i) out[i] = AsciiLower(out[i]);
    // A double quote (from &quot;) ends an entry of the list; in an address
    // it is written %22, as a browser sends it.
    if (const auto quotes = static_cast<std::size_t>(std::count(out, out + size, '"'))) {
      if (out == scratch.data() || out + size + 2 * quotes >= read_end) {
        std::string escaped(out, size);
        for (std::size_t at = escaped.find('"'); at != kNone; at = escaped.find('"', at))
          escaped.replace(at, 1, "%22");
        links->push_back(escaped, read_end);
        continue;
      }
      EscapeQuotesInPlace(out, size, quotes);
      size += 2 * quotes;
    }
    links->push_back({out, size}, read_end);
  }
  // Today's result pages link each result two or three times (the title,
  // the address shown under it, a thumbnail); one fetch is enough.
  links->DropRepeats();
  return true;
}

}  // namespace vok::services
