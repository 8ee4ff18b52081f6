#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "simulator/result_pages.h"

namespace vok::simulator {

// The web service answers one search in four forms, as search services of
// today publish their results: its HTML page, an RSS 2.0 feed, an Atom feed
// and a metasearch instance's JSON (format=rss, atom or json in the query),
// and describes each in a search description of its own.
enum class WebFormat { kHtml, kRss, kAtom, kJson };

// "html", "rss", "atom", "json".
std::string_view WebFormatName(WebFormat format);

// What a web service request asks for besides its term: the format, the
// results per page ("count", at most kMaxWebCount; none: the service's
// page size), and for a feed or JSON the page by its number ("page" for
// Atom, "pageno" for JSON, from 1) instead of the first result's position
// ("start", from 0, for HTML and RSS).
struct WebQuery {
  WebFormat format = WebFormat::kHtml;
  std::optional<std::size_t> count;
  std::optional<std::size_t> page;
};
inline constexpr std::size_t kMaxWebCount = 100;

WebQuery ParseWebQuery(std::string_view path);

// The position of the first result the query asks for: its page's, when it
// names one, else start.
std::size_t WebStart(const WebQuery& query, std::size_t start, std::size_t page_size);

// The body of page (a web service page) in format; the feeds and the JSON
// list the same entries as the HTML page, and name the service's home and
// about page outside their items.
std::string BuildWebBody(const ResultPage& page, const WebQuery& query);

// The media type of format, for the Content-Type header.
std::string_view WebContentType(WebFormat format);

// The format of a search description's path, "/opensearch/FORMAT.xml".
std::optional<WebFormat> DescriptionFormat(std::string_view path);

// The search description of the web service's results in format, with
// query addresses on web_host; the feeds' descriptions offer the HTML page
// too, and each a suggestions address no client takes for results.
std::string BuildDescription(WebFormat format, std::string_view web_host);

}  // namespace vok::simulator
