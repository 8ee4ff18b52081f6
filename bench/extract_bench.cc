// Times the link extractors on a large result page built in memory: by
// default 20 MB with 100,000 links, with any argument 200 MB with 1,000,000.
// Prints the throughput; asserts nothing.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "services/html_links.h"
#include "services/link_extraction.h"

namespace {

using vok::services::LinkList;

constexpr std::string_view kOwnDomain = "own.example";

// One result entry of about the given size: an anchored link, a navigation
// link into the service's own domain every tenth entry, and filler text.
std::string Entry(std::size_t index, std::size_t size) {
  std::string entry = "<DT><a href=\"http://site" + std::to_string(index) +
                      ".example/page.html?x=1&amp;y=2\">Title " + std::to_string(index) + "</a>\n";
  if (index % 10 == 0) entry += "<a href=\"http://www.own.example/help\">help</a>\n";
  entry += "<DD>";
  while (entry.size() + 7 < size) entry += "text, ";
  if (entry.size() + 1 < size) entry.append(size - entry.size() - 1, ' ');
  entry += "\n";
  return entry;
}

std::string BuildPage(std::size_t links, std::size_t bytes) {
  const std::size_t per_entry = bytes / links;
  std::string page = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body><DL>\n";
  page.reserve(bytes + per_entry * 2);
  for (std::size_t i = 0; i < links; ++i) page += Entry(i, per_entry);
  page += "</DL></body></html>\n";
  return page;
}

// Into a list of its own, and packed into (a copy of) the page, as a run
// extracts.
template <typename Extract>
void Time(const char* name, const std::string& page, Extract extract) {
  for (const bool in_page : {false, true}) {
    std::string copy = page;
    LinkList links;
    if (in_page) links.PackInto(copy.data(), copy.size());
    const auto start = std::chrono::steady_clock::now();
    const bool ok = extract(copy, &links);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double mb = static_cast<double>(page.size()) / 1e6;
    std::printf("%-18s %-12s %s, %zu links, %.1f MB in %.3f s: %.0f MB/s\n", name,
                in_page ? "in the page" : "own list", ok ? "ok" : "FAILED", links.size(), mb,
                elapsed.count(), mb / elapsed.count());
  }
}

}  // namespace

int main(int argc, char**) {
  const bool large = argc > 1;
  const std::size_t links = large ? 1000000 : 100000;
  const std::size_t bytes = large ? 200000000 : 20000000;
  const std::string page = BuildPage(links, bytes);
  Time("GetAltaVistaLinks", page, [](std::string_view p, LinkList* l) {
    return vok::services::GetAltaVistaLinks(p, kOwnDomain, l);
  });
  Time("GetDejaNewsLinks", page,
       [](std::string_view p, LinkList* l) { return vok::services::GetDejaNewsLinks(p, l); });
  // The HTML5 tokenizer's reader, as a service of the user's own reads.
  Time("GetHtmlLinks", page, [](std::string_view p, LinkList* l) {
    return vok::services::GetHtmlLinks(p, {std::string(kOwnDomain)}, "", "", l);
  });
  return 0;
}
