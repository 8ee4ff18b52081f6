#pragma once

#include <optional>
#include <string_view>

namespace vok::services {

// How the result pages of a service of the user's own give their links:
// today's HTML read between markers, an RSS or an Atom feed (each reads
// both: the document's root says which it is), or the JSON of a metasearch
// instance (the "url" of every entry of its "results").
enum class ServiceFormat { kHtml, kRss, kAtom, kJson };

// The format a settings file names: "html", "rss", "atom" or "json",
// exactly as written. None for anything else.
std::optional<ServiceFormat> ParseServiceFormat(std::string_view text);

// The name ParseServiceFormat takes for format.
std::string_view ServiceFormatName(ServiceFormat format);

}  // namespace vok::services
