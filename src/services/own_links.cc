#include "services/own_links.h"

#include <algorithm>

#include "services/html_href.h"

namespace vok::services {
namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The host is domain itself or a host under it ("www.x.test" under "x.test",
// not "notx.test"); both in lower case.
bool InDomain(std::string_view host, std::string_view domain) {
  if (domain.empty() || host.size() < domain.size()) return false;
  if (!host.ends_with(domain)) return false;
  return host.size() == domain.size() || host[host.size() - domain.size() - 1] == '.';
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

OwnLinkCollector::OwnLinkCollector(const std::vector<std::string>& own_domains, LinkList* links)
    : links_(links) {
  links_->clear();
  for (const std::string& domain : own_domains) {
    std::string lower(domain);
    for (char& c : lower) c = LowerAscii(c);
    domains_.push_back(std::move(lower));
  }
}

bool OwnLinkCollector::Add(std::string address) {
  const std::string host = HostOfAddress(address);
  if (host.empty() || std::any_of(domains_.begin(), domains_.end(),
                                  [&](const std::string& d) { return InDomain(host, d); }))
    return false;
  const std::size_t scheme_end = address.find(':');
  for (std::size_t i = 0; i < scheme_end; ++i) address[i] = LowerAscii(address[i]);
  for (std::size_t at = address.find('"'); at != std::string::npos; at = address.find('"', at))
    address.replace(at, 1, "%22");
  // Today's result pages link each result two or three times (the title,
  // the address shown under it, a thumbnail); one fetch is enough.
  if (!seen_.insert(address).second) return false;
  links_->push_back(address);
  return true;
}

std::string TrimAddress(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  std::string address;
  address.reserve(end - begin);
  for (std::size_t at = begin; at < end; ++at) {
    if (text[at] != '\t' && text[at] != '\r' && text[at] != '\n') address += text[at];
  }
  return address;
}

bool AnswerBody(std::string_view answer, std::string_view* body) {
  for (const std::string_view end : {std::string_view("\r\n\r\n"), std::string_view("\n\n")}) {
    const std::size_t at = answer.find(end);
    if (at != std::string_view::npos) {
      *body = answer.substr(at + end.size());
      return true;
    }
  }
  return false;
}

}  // namespace vok::services
