#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vok::services {

// Next-page finders. Each returns the reference of the following result page,
// the text that goes between "GET " and " HTTP/1.0", or an empty text when
// there is no further page. They never fail.
//
// A reference found in a page is at most kMaxReferenceBytes long; a longer
// one counts as none. No server takes a request line of that length, and
// the run holds the reference beside the page it came from.
inline constexpr std::size_t kMaxReferenceBytes = 65536;

// The address of the first link starting with path_start that stands after
// end_marker, up to the next double quote.
std::string GetMarkedNext(std::string_view page, std::string_view end_marker,
                          std::string_view path_start);

// The text between the two double quotes nearest before the first "[Next]";
// the page's first character is never examined.
std::string GetAltaVistaNext(std::string_view page);

std::string GetDejaNewsNext(std::string_view page);  // "</PRE></DL>", "/dnquery.xp"
std::string GetLycosNext(std::string_view page);     // "<p><b><a", "/cgi-bin/pursuit"
std::string GetInfoseekNext(std::string_view page);  // "</dl>\n<p>", "/Titles?"

// Built from the link counter and the encoded term; never empty.
std::string GetWebcrawlerNext(int link_counter, std::string_view encoded_term);

// For the services of the user's own: the address in the first href
// (html_href.h) after the first occurrence of marker (exact, case-sensitive),
// as AddressOfHref gives it; empty when the page lacks either.
std::string GetHrefAfterMarker(std::string_view page, std::string_view marker);

// reference with the value of its query parameter named parameter raised by
// step: "/s?q=x&start=10" with "start" and 10 gives "/s?q=x&start=20". A
// reference without the parameter, or with a value that is no whole number,
// stands for first, and the stepped value is put in its place or added at
// the end. Empty when the value would not fit in 64 bits.
std::string StepOffset(std::string_view reference, std::string_view parameter, std::int64_t first,
                       std::int64_t step);

}  // namespace vok::services
