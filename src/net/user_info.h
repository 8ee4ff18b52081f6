#pragma once

#include <string>
#include <string_view>

namespace vok::net {

// A user name and password in an http:// or https:// address
// ("http://user:secret@host/") are never sent, and must not be written
// anywhere either: not in the log, on standard output, in the index, the
// bad-links file or a link back.

// Whether link is an http:// or https:// address (the scheme in any letter
// case) whose host part holds a user-info, everything before its last "@".
// The host part runs from the slashes after the scheme to the first "/",
// "\", "?" or "#".
bool HasUserInfo(std::string_view link);

// link without the user-info of its host part and the "@" that ends it:
// "http://user:secret@host/x" gives "http://host/x". Any other text,
// another scheme's address included, comes back unchanged.
std::string RedactUserInfo(std::string_view link);

}  // namespace vok::net
