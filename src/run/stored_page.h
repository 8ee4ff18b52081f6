#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/error_record.h"

namespace vok::run {

// What a rewrite makes of a stored page's bytes: true with the new bytes in
// *out, or false to leave the page as it is.
using PageTransform = std::function<bool(std::string_view page, std::string* out)>;

// Rewrites a page file the run has just stored: its bytes are read back
// whole (a file larger than max_bytes is left as it is), transform is
// applied, and the result takes the file's place under its name. It is
// written to a new file beside it first (the name and ".new", created new
// like every page file) and renamed over it, so that the page is never
// found half rewritten. True when the page was rewritten or left as it is;
// false with the reason in *error when the rewrite failed, the page then
// standing as it was stored.
bool RewriteStoredPage(const std::string& file_name, std::size_t max_bytes,
                       const PageTransform& transform, platform::ErrorRecord* error);

}  // namespace vok::run
