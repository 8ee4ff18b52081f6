#pragma once

#include <cstddef>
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

}  // namespace vok::services
