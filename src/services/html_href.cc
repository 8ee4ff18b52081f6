#include "services/html_href.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace vok::services {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

std::size_t SkipSpaces(std::string_view text, std::size_t at) {
  while (at < text.size() && IsSpace(text[at])) ++at;
  return at;
}

// The references an address may hold, by name.
constexpr std::array<std::pair<std::string_view, char>, 5> kNamedReferences = {{
    {"amp", '&'},
    {"quot", '"'},
    {"apos", '\''},
    {"lt", '<'},
    {"gt", '>'},
}};

// The character of the reference whose name (between "&" and ";") is name,
// or none for one this reader leaves alone.
std::optional<char> ReferencedCharacter(std::string_view name) {
  for (const auto& [known, c] : kNamedReferences) {
    if (name == known) return c;
  }
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  unsigned value = 0;
  const auto [end, ec] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return {};
  if (value == 0 || value > 127) return std::nullopt;
  return static_cast<char>(value);
}

// The longest reference name looked at; "&#x0000026;" is as far as anyone
// pads a number.
constexpr std::size_t kLongestReference = 10;

}  // namespace

std::optional<HrefValue> FindHref(std::string_view text, std::size_t from) {
  for (std::size_t at = from; at + 4 <= text.size(); ++at) {
    if (Lower(text[at]) != 'h' || !StartsWithNoCase(text.substr(at), "href")) continue;
    if (at == 0 || !IsSpace(text[at - 1])) continue;
    std::size_t p = SkipSpaces(text, at + 4);
    if (p >= text.size() || text[p] != '=') continue;
    p = SkipSpaces(text, p + 1);
    if (p >= text.size() || (text[p] != '"' && text[p] != '\'')) continue;
    const std::size_t close = text.find(text[p], p + 1);
    if (close == kNone) return std::nullopt;
    return HrefValue{p + 1, close};
  }
  return std::nullopt;
}

std::size_t DecodeHref(std::string_view value, char* out) {
  std::size_t begin = 0;
  std::size_t end = value.size();
  while (begin < end && IsSpace(value[begin])) ++begin;
  while (end > begin && IsSpace(value[end - 1])) --end;
  std::size_t written = 0;
  for (std::size_t at = begin; at < end; ++at) {
    const char c = value[at];
    if (c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '&') {
      const std::size_t semicolon =
          value.substr(at + 1, std::min(kLongestReference + 1, end - at - 1)).find(';');
      if (semicolon != kNone) {
        if (const auto referenced = ReferencedCharacter(value.substr(at + 1, semicolon))) {
          out[written++] = *referenced;
          at += semicolon + 1;
          continue;
        }
      }
    }
    out[written++] = c;
  }
  return written;
}

std::string AddressOfHref(std::string_view value) {
  std::string address(value.size(), '\0');
  address.resize(DecodeHref(value, address.data()));
  return address;
}

bool IsWebAddress(std::string_view address) {
  return StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://");
}

std::string_view HostPartOfAddress(std::string_view address) {
  if (!IsWebAddress(address)) return {};
  const std::size_t start = address.find("//") + 2;
  std::string_view host = address.substr(start);
  host = host.substr(0, std::min(host.find_first_of("/?#\\"), host.size()));
  if (const std::size_t at = host.rfind('@'); at != kNone) host.remove_prefix(at + 1);
  if (host.starts_with('[')) return host.substr(0, std::min(host.find(']'), host.size() - 1) + 1);
  return host.substr(0, std::min(host.find(':'), host.size()));
}

std::string HostOfAddress(std::string_view address) {
  const std::string_view host = HostPartOfAddress(address);
  std::string lower;
  lower.reserve(host.size());
  for (const char c : host) lower += Lower(c);
  return lower;
}

OwnDomainFilter::OwnDomainFilter(const std::vector<std::string>& own_domains) {
  for (std::string domain : own_domains) {
    for (char& c : domain) c = Lower(c);
    domains_.push_back(std::move(domain));
  }
}

std::optional<std::string> OwnDomainFilter::Accept(std::string address) const {
  const std::string host = HostOfAddress(address);
  const auto in_domain = [&](std::string_view domain) {
    if (domain.empty() || !std::string_view(host).ends_with(domain)) return false;
    return host.size() == domain.size() || host[host.size() - domain.size() - 1] == '.';
  };
  if (host.empty() || std::any_of(domains_.begin(), domains_.end(), in_domain)) return {};
  const std::size_t scheme_end = address.find(':');
  for (std::size_t i = 0; i < scheme_end; ++i) address[i] = Lower(address[i]);
  return address;
}

}  // namespace vok::services
