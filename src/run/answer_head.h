#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vok::run {

// The statuses of a redirect that a modern request follows (RFC 9110,
// section 15.4): 301, 302, 303, 307 and 308. Every request is a GET, so
// 303's change of method and 307's keeping of it come to the same.
bool IsRedirectStatus(int status);

// The Location of an answer that redirects: for a status line "HTTP/x.y
// NNN" with a redirect status, the value of the first Location header
// (its name in any letter case, blanks around the value dropped), looked
// for in the header only, which ends where output::BodyStart says. None for any other status, for
// an answer without a status line or whose header has not ended, and for a redirect without a
// Location, which is then stored as the page it is.
std::optional<std::string> RedirectLocation(std::string_view answer);

}  // namespace vok::run
