#include "services/next_page.h"

#include "services/database_table.h"

namespace vok::services {
namespace {

constexpr char kQuote = '"';
constexpr std::size_t kNone = std::string_view::npos;

// Index of the nearest double quote before index before, scanning backwards;
// the page's first character (index 0) is never examined. kNone if none.
std::size_t QuoteBefore(std::string_view page, std::size_t before) {
  if (before <= 1) return kNone;
  const std::size_t at = page.rfind(kQuote, before - 1);
  return at == 0 ? kNone : at;
}

}  // namespace

std::string GetMarkedNext(std::string_view page, std::string_view end_marker,
                          std::string_view path_start) {
  const std::size_t marker = page.find(end_marker);
  if (marker == kNone) return std::string();
  const std::size_t start = page.find(path_start, marker);
  if (start == kNone) return std::string();
  const std::size_t end = page.find(kQuote, start);
  if (end == kNone || end - start > kMaxReferenceBytes) return std::string();
  return std::string(page.substr(start, end - start));
}

std::string GetAltaVistaNext(std::string_view page) {
  const std::size_t next = page.find("[Next]");
  if (next == kNone) return std::string();
  const std::size_t end = QuoteBefore(page, next);
  if (end == kNone) return std::string();
  const std::size_t begin = QuoteBefore(page, end);
  if (begin == kNone || end - begin - 1 > kMaxReferenceBytes) return std::string();
  return std::string(page.substr(begin + 1, end - begin - 1));
}

std::string GetDejaNewsNext(std::string_view page) {
  return GetMarkedNext(page, "</PRE></DL>", "/dnquery.xp");
}

std::string GetLycosNext(std::string_view page) {
  return GetMarkedNext(page, "<p><b><a", "/cgi-bin/pursuit");
}

std::string GetInfoseekNext(std::string_view page) {
  // A line feed alone between the two tags; a CR LF page has no next page.
  return GetMarkedNext(page, "</dl>\n<p>", "/Titles?");
}

std::string GetWebcrawlerNext(int link_counter, std::string_view encoded_term) {
  std::string reference = "/cgi-bin/WebQuery?cookie=";
  reference += kWebcrawlerCookie;
  reference += "&mode=compact&maxHits=25&offset=";
  reference += std::to_string(link_counter);
  reference += "&searchText=";
  reference += encoded_term;
  return reference;
}

}  // namespace vok::services
