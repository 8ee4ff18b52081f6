/*
 * Gets the reference of the following result page by cutting it out of the current page between
 * fixed texts, by building it from a counter and a term, or by stepping a number in a given
 * reference. The fixed-text finders match exact bytes and stop at a double quote, while
 * GetHrefAfterMarker leaves parsing and decoding to FindHref and AddressOfHref. No state is kept
 * between calls.
 */
#include "services/next_page.h"

#include "platform/whole_number.h"
#include "services/database_table.h"
#include "services/html_href.h"

namespace vok::services {
namespace {

constexpr char kQuote = '"';
constexpr std::size_t kNone = std::string_view::npos;

// Index of the nearest double quote before index before, scanning backwards;
// the page's first character (index 0) is never examined. kNone if none.
std::size_t QuoteBefore(std::string_view page, std::size_t before) {
  // rfind also examines its start index, so before - 1 leaves out a quote at before itself. With
  // before 0 that would wrap around and search the whole page.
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
  // Backwards from the label, the closing quote comes first: in <a href="/q">[Next] the label is
  // at 13, end is 11 and begin is 8, which gives "/q".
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

std::string GetHrefAfterMarker(std::string_view page, std::string_view marker) {
  // An empty marker would be found at index 0 and make the page's first href the next page.
  if (marker.empty()) return std::string();
  const std::size_t at = page.find(marker);
  if (at == kNone) return std::string();
  const auto href = FindHref(page, at + marker.size());
  if (!href) return std::string();
  return AddressOfHref(page.substr(href->begin, href->end - href->begin));
}

std::string StepOffset(std::string_view reference, std::string_view parameter, std::int64_t first,
                       std::int64_t step) {
  const std::size_t question = reference.find('?');
  std::int64_t value = first;
  // Where the parameter's value stands: [value_begin, value_end).
  std::size_t value_begin = kNone;
  std::size_t value_end = kNone;
  if (question != kNone) {
    // at may equal the size, as after a final "?" or "&"; the pair is then empty and end + 1 ends
    // the loop.
    for (std::size_t at = question + 1; at <= reference.size();) {
      std::size_t end = reference.find('&', at);
      if (end == kNone) end = reference.size();
      const std::string_view pair = reference.substr(at, end - at);
      // The "=" must follow the name directly, so "start" does not match "startx=5". The size test
      // keeps the index inside pair.
      if (pair.starts_with(parameter) && pair.size() > parameter.size() &&
          pair[parameter.size()] == '=') {
        value_begin = at + parameter.size() + 1;
        value_end = end;
        value = platform::ParseWholeNumber(reference.substr(value_begin, value_end - value_begin))
                    .value_or(first);
        break;
      }
      at = end + 1;
    }
  }
  std::int64_t next = 0;
  if (__builtin_add_overflow(value, step, &next)) return std::string();
  const std::string number = std::to_string(next);
  std::string stepped(reference);
  // In "/s?q=x&start=10" the value is [13, 15), and only those two bytes are replaced. Without the
  // parameter, first 10 and step 10 turn "/s" into "/s?start=20".
  if (value_begin != kNone) return stepped.replace(value_begin, value_end - value_begin, number);
  if (question == kNone) {
    stepped += '?';
  } else if (!stepped.ends_with('?') && !stepped.ends_with('&')) {
    stepped += '&';
  }
  return stepped.append(parameter).append("=").append(number);
}

}  // namespace vok::services
