#pragma once

#include <string_view>

namespace vok::net {

// The header lines a modern request carries besides Host and User-Agent,
// as a browser sends them: some services refuse a request that lacks
// Accept or Accept-Language as one made by a robot. Accept-Encoding names
// exactly the codings MakeContentDecoder undoes. The lines are joined by
// CR LF, with none before the first or after the last, so a request adds
// "\r\n" and the lines.
inline constexpr std::string_view kBrowserHeaderLines =
    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
    "Accept-Language: en-US,en;q=0.5\r\n"
    "Accept-Encoding: gzip, deflate, br";

}  // namespace vok::net
