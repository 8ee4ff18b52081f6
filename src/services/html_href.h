#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vok::services {

// Reading addresses out of the href attributes of today's HTML, for the
// services of the user's own. The five built-in services read their pages
// by fixed texts instead (link_extraction.h, next_page.h).

// Where one href value stands in a text.
struct HrefValue {
  std::size_t begin = 0;  // index of the value's first byte
  std::size_t end = 0;    // index of its closing quote
};

// The first href attribute at or after index from: the letters "href" in any
// case, after a blank, tab, CR or LF, then "=" with optional blanks around
// it, then a value in double or single quotes, up to the next quote of the
// same kind. An unquoted value is passed over. None when no further value
// stands in text, or when the last one found has no closing quote.
std::optional<HrefValue> FindHref(std::string_view text, std::size_t from);

// An href value as an address: tab, CR and LF removed and blanks cut off at
// both ends, as browsers do, and the character references an address may
// hold turned into their characters: &amp; &quot; &apos; &lt; &gt; and
// numeric ones (&#38; &#x26;) of ASCII characters. Any other reference stays
// as it is written.
std::string AddressOfHref(std::string_view value);

// AddressOfHref written to out, which has room for value.size() bytes;
// returns how many it wrote. Each byte is written no later than the byte it
// comes from is read, so out may also be value.data() or any place before
// it in the same text: a value can be decoded where it stands.
std::size_t DecodeHref(std::string_view value, char* out);

// The host of an absolute http:// or https:// address (scheme in any case),
// in lower case, without a user name before "@", without the port and
// without an IPv6 address's brackets, as the fetch reads it (net's
// ReadHostPort: "http://fe80::1/" is on fe80::1); empty for anything else,
// and for an address without a host.
std::string HostOfAddress(std::string_view address);

// The same host as it is written in address, letter case and all.
std::string_view HostPartOfAddress(std::string_view address);

// The own domains of a service of the user's own, as its links are judged.
class OwnDomainFilter {
 public:
  explicit OwnDomainFilter(const std::vector<std::string>& own_domains);
  // address with its scheme in lower case, when it is an absolute http:// or
  // https:// address whose host is none of the domains nor a host under one
  // ("www.x.test" under "x.test", not "notx.test"), in any letter case;
  // none otherwise.
  std::optional<std::string> Accept(std::string address) const;

 private:
  std::vector<std::string> domains_;  // in lower case
};

}  // namespace vok::services
