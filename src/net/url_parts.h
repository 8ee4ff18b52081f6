#pragma once

#include <string>

#include "platform/message_log.h"

namespace vok::net {

// A link is taken to begin with a seven-character scheme prefix ("http://");
// its host part runs from position 8 up to the first "/", "?" or "#" at or
// after it (or to the end), and its path is the rest, with a "/" in front
// when the rest does not begin with one: a link with no path asks for "/",
// as a browser does for a home page.

// The host part of link: the host, with ":port" when the link writes one.
// An empty link logs "Internal error - null string in GetMachine" and gives
// an empty host part.
std::string GetMachine(const std::string& link, platform::MessageLog& log);

// The path of link; "/" when the link has none. An empty link logs
// "Internal error - null string in GetUri" and gives an empty path.
std::string GetUri(const std::string& link, platform::MessageLog& log);

// The search term as it goes into request lines, encoded the way a browser
// submits a search form (application/x-www-form-urlencoded): the bytes A-Z,
// a-z, 0-9, "*", "-", "." and "_" stay, a blank becomes "+", and every other
// byte becomes "%" and two upper-case hex digits.
std::string EncodeQuery(const std::string& term);

// Removes tab, CR and LF from a path or reference before it goes into a
// request line, as browsers strip them from addresses.
std::string StripLineBreaks(const std::string& text);

}  // namespace vok::net
