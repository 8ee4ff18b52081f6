#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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

// The host of an absolute http:// or https:// address (scheme in any case),
// in lower case, without a user name before "@", without the port and
// without an IPv6 address's brackets, as the fetch reads it (net's
// ReadHostPort: "http://fe80::1/" is on fe80::1); empty for anything else,
// and for an address without a host.
std::string HostOfAddress(std::string_view address);

}  // namespace vok::services
