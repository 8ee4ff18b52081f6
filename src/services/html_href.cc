#include "services/html_href.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "net/host_port.h"
#include "net/web_address.h"
#include "platform/ascii.h"

namespace vok::services {
namespace {

using platform::AsciiLower;
using platform::IsWhiteSpace;
using platform::StartsWithNoCase;

constexpr std::size_t kNone = std::string_view::npos;

std::size_t SkipSpaces(std::string_view text, std::size_t at) {
  while (at < text.size() && IsWhiteSpace(text[at])) ++at;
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
  // The whole text must be a number: "#x" has no digits and "#12a" leaves a byte over, so both are
  // refused.
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return {};
  // Limited to 1 to 127, which fit in one char: "#38" and "#x26" both give "&", while "#233" stays
  // as written.
  if (value == 0 || value > 127) return std::nullopt;
  return static_cast<char>(value);
}

// The longest reference name looked at; "&#x0000026;" is as far as anyone
// pads a number.
constexpr std::size_t kLongestReference = 10;

}  // namespace

std::optional<HrefValue> FindHref(std::string_view text, std::size_t from) {
  for (std::size_t at = from; at + 4 <= text.size(); ++at) {
    if (AsciiLower(text[at]) != 'h' || !StartsWithNoCase(text.substr(at), "href")) continue;
    if (at == 0 || !IsWhiteSpace(text[at - 1])) continue;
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
  value = platform::TrimWhiteSpace(value);
  const std::size_t end = value.size();
  std::size_t written = 0;
  for (std::size_t at = 0; at < end; ++at) {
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

std::string_view HostPartOfAddress(std::string_view address) {
  if (!net::IsWebAddress(address)) return {};
  std::string_view host_part = address.substr(address.find("//") + 2);
  host_part = host_part.substr(0, std::min(host_part.find_first_of("/?#\\"), host_part.size()));
  if (const std::size_t at = host_part.rfind('@'); at != kNone) host_part.remove_prefix(at + 1);
  std::string_view host;
  std::string_view port;
  // A host part that cannot be read is nobody's own: the link is kept, and
  // its fetch says what is wrong with it.
  if (!net::ReadHostPort(host_part, &host, &port)) return host_part;
  return host;
}

std::string HostOfAddress(std::string_view address) {
  return AsciiLower(HostPartOfAddress(address));
}

OwnDomainFilter::OwnDomainFilter(const std::vector<std::string>& own_domains) {
  for (const std::string& domain : own_domains) domains_.push_back(AsciiLower(domain));
}

std::optional<std::string> OwnDomainFilter::Accept(std::string address) const {
  const std::string host = HostOfAddress(address);
  const auto in_domain = [&](std::string_view domain) {
    if (domain.empty() || !std::string_view(host).ends_with(domain)) return false;
    return host.size() == domain.size() || host[host.size() - domain.size() - 1] == '.';
  };
  if (host.empty() || std::any_of(domains_.begin(), domains_.end(), in_domain)) return {};
  const std::size_t scheme_end = address.find(':');
  for (std::size_t i = 0; i < scheme_end; ++i) address[i] = AsciiLower(address[i]);
  return address;
}

}  // namespace vok::services
