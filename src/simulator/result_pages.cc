/*
 * Reads the query paths of six search services and writes result pages in each one's layout.
 * ParseServiceRequest matches a path against kShapes and gives the service, the raw term and the
 * start; the caller fills a ResultPage, and BuildResultBody picks the layout. NextReference writes
 * the link to the following page, which ParseServiceRequest has to be able to read back when the
 * client follows it. The layouts share the helpers for heading, range, anchors and entries, and
 * differ in the markup around them.
 */
#include "simulator/result_pages.h"

#include <cstdint>

#include "platform/whole_number.h"
#include "simulator/query_text.h"

namespace vok::simulator {
namespace {

// Indexed by Service, as kShapes is: positions are cast to the enum and back, so both tables must
// keep its order.
constexpr std::array<std::string_view, kServiceCount> kKeys = {"altavista",  "dejanews", "lycos",
                                                               "webcrawler", "infoseek", "web"};

// The path of each service's query, and the name of its term and start
// parameters. The start parameters are the simulator's own; Webcrawler's is
// the client's offset.
struct QueryShape {
  std::string_view path;
  std::string_view term;
  std::string_view start;
};
// Each path includes its "?", so a prefix match covers the whole path before the query and
// "/searching?q=a" is not taken for "/search?". The parameter names must agree with those
// NextReference writes.
constexpr std::array<QueryShape, kServiceCount> kShapes = {{
    {"/cgi-bin/query?", "q", "stq"},
    {"/dnquery.xp?", "query", "firsthit"},
    {"/cgi-bin/pursuit?", "query", "first"},
    {"/cgi-bin/WebQuery?", "searchText", "offset"},
    {"/Titles?", "qt", "st"},
    {"/search?", "q", "start"},
}};

std::optional<std::size_t> ParseCount(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return vok::platform::ParseDigits<std::size_t>(*text);
}

std::string Num(std::size_t n) { return std::to_string(n); }

std::string Range(const ResultPage& page) {
  // A start past the last result also comes here, even when total is not 0. Otherwise the last
  // number is first + count - 1: 5 entries from number 11 give "Documents 11-15 of 15.".
  if (page.entries.empty()) return "No documents match the query.";
  return "Documents " + Num(page.first_number) + "-" +
         Num(page.first_number + page.entries.size() - 1) + " of " + Num(page.total) + ".";
}

std::string Head(std::string_view service_name, const ResultPage& page) {
  return "<html><head><title>" + std::string(service_name) + ": " + EscapeHtml(page.shown_term) +
         "</title></head>\n<body>\n<h2>" + std::string(service_name) + "</h2>\n<p>" + Range(page) +
         "</p>\n";
}

std::string NextHref(const ResultPage& page, std::string_view caption) {
  // Empty on the last page. Layouts that put markup around the link test next_start themselves
  // first, so that no empty paragraph is left behind.
  if (!page.next_start) return {};
  return "<a href=\"" + NextReference(page.service, page.raw_term, *page.next_start) + "\">" +
         std::string(caption) + "</a>";
}

constexpr std::string_view kTail = "</body></html>\n";

// The entry's link: its address in double quotes, its title as the text.
std::string Anchor(const ResultEntry& e) {
  // The double quote directly before the address matters beyond HTML: CutBody finds links by a
  // quote followed by "http".
  return "<a href=\"" + e.url + "\">" + EscapeHtml(e.title) + "</a>";
}

// Every entry of the page as line(entry, number) makes it.
template <typename Line>
std::string Entries(const ResultPage& page, Line line) {
  std::string lines;
  // Numbers run on from the page's first_number, not from 1, so a second page of ten starts at 11.
  // Layouts that show no numbers ignore the argument.
  std::size_t number = page.first_number;
  for (const ResultEntry& e : page.entries) lines += line(e, Num(number++));
  return lines;
}

// Every quoted http address of an Alta Vista page is a link for its client,
// except those under the own domain; the entries therefore quote their
// address once and show it again unquoted.
std::string AltaVistaBody(const ResultPage& page) {
  const std::string own = "http://" + page.own_domain;
  std::string body = Head("Alta Vista", page);
  body += "<a href=\"" + own + "/\"><img src=\"" + own +
          "/pix/logo.gif\" alt=\"Alta Vista\" border=0></a>\n<dl>\n";
  body += Entries(page, [](const ResultEntry& e, const std::string&) {
    return "<dt><b>" + Anchor(e) + "</b>\n<dd>" + Num(e.size) + " bytes - <font size=-1>" + e.url +
           "</font>\n";
  });
  body += "</dl>\n";
  // The next reference is a path without a host, so it is not one of the quoted http addresses
  // that the client would list as results.
  if (page.next_start) body += "<p>Pages: " + NextHref(page, "[Next]") + "\n";
  body += "<hr><a href=\"" + own + "/help.htm\">Help</a> . <a href=\"" + own +
          "/about.htm\">About</a>\n";
  return body += kTail;
}

std::string DejaNewsBody(const ResultPage& page) {
  std::string body = Head("Deja News", page) + "<DL><PRE>\n";
  body += Entries(page, [](const ResultEntry& e, const std::string& n) {
    return "<DT>" + n + ". " + Anchor(e) + "  " + Num(e.size) + " bytes\n";
  });
  body += "</PRE></DL>\n";
  if (page.next_start) body += "<p>" + NextHref(page, "Next articles") + "\n";
  return body += kTail;
}

std::string LycosBody(const ResultPage& page) {
  std::string body = Head("Lycos", page) + "<p>\n";
  body += Entries(page, [](const ResultEntry& e, const std::string& n) {
    return n + ") " + Anchor(e) + " [" + Num(e.size) + " bytes]<br>\n";
  });
  body += "</p>\n";
  if (page.next_start) body += "<p><b>" + NextHref(page, "Next page") + "</b></p>\n";
  return body += kTail;
}

// Leaves next_start unused, since this client works out the next offset by itself;
// ParseServiceRequest holds the matching arithmetic.
std::string WebcrawlerBody(const ResultPage& page) {
  std::string body = Head("Webcrawler", page);
  body += Entries(page, [](const ResultEntry& e, const std::string&) {
    return "<img src=\"/pix/dot.gif\" alt=\"o\"> " + Anchor(e) + "<br>\n";
  });
  return body += kTail;
}

// The end of the list is "</dl>", a line feed and "<p>", with no carriage
// return: the page's lines end in LF alone.
std::string InfoseekBody(const ResultPage& page) {
  std::string body = Head("Infoseek", page) + "<dl>\n";
  body += Entries(page, [](const ResultEntry& e, const std::string&) {
    return "<DT><B>" + Anchor(e) + "</B>\n<DD>" + Num(e.size) + " bytes\n";
  });
  body += "</dl>\n<p>";
  if (page.next_start) body += NextHref(page, "Next page");
  body += "\n";
  return body += kTail;
}

// The address the page shows under a result's title: host and path.
std::string ShownAddress(std::string_view url) {
  const std::size_t start = url.find("//");
  return std::string(start == std::string_view::npos ? url : url.substr(start + 2));
}

std::string WebBody(const ResultPage& page) {
  const std::string home = "https://" + page.web_host;
  // Stands both in the title and inside the quoted value of the search box, so it relies on
  // EscapeHtml replacing double quotes as well as "<" and "&".
  const std::string term = EscapeHtml(page.shown_term);
  std::string body =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      term +
      " - Vok Web Search</title>\n<link rel=\"stylesheet\" href=\"/static/style.css\">\n"
      "</head>\n<body>\n<header class=\"top\">\n  <a class=\"logo\" href=\"" +
      home +
      "/\">Vok Web Search</a>\n  <form action=\"/search\" method=\"get\"><input name=\"q\" "
      "value=\"" +
      term + "\"><button>Search</button></form>\n  <nav><a href=\"" + home +
      "/about\">About</a> <a href=\"/preferences\">Preferences</a></nav>\n</header>\n"
      "<main>\n  <p class=\"count\">" +
      Range(page) + "</p>\n  <ol id=\"results\" start=\"" + Num(page.first_number) + "\">\n";
  // The number is ignored because the list's start attribute already makes the browser count from
  // first_number.
  body += Entries(page, [](const ResultEntry& e, const std::string&) {
    return "    <li class=\"result\">\n      <h3><a href=\"" + e.url + "\">" + EscapeHtml(e.title) +
           "</a></h3>\n      <a class=\"url\" href=\"" + e.url + "\">" +
           EscapeHtml(ShownAddress(e.url)) + "</a>\n      <p class=\"snippet\">" + Num(e.size) +
           " bytes</p>\n    </li>\n";
  });
  body += "  </ol>\n  <nav class=\"pages\">";
  if (page.next_start) {
    // With "&" as a character reference, as today's pages write it.
    std::string escaped;
    // Only "&" needs replacing: EscapeForReference has already turned quotes and angle brackets of
    // the term into "%XX". NextHref is not used here because it leaves "&" bare.
    for (const char c : NextReference(page.service, page.raw_term, *page.next_start))
      escaped += c == '&' ? std::string("&amp;") : std::string(1, c);
    body += "<a class=\"next\" rel=\"next\" href=\"" + escaped + "\">Next page</a>";
  }
  body +=
      "</nav>\n</main>\n<footer>\n  <a href=\"https://elsewhere.vok.test/privacy\">Privacy"
      "</a>\n</footer>\n";
  return body += kTail;
}

}  // namespace

std::optional<Service> ServiceOfKey(std::string_view key) {
  // The match is exact, letter case included.
  for (std::size_t i = 0; i < kServiceCount; ++i) {
    if (kKeys[i] == key) return static_cast<Service>(i);
  }
  return std::nullopt;
}

std::optional<ServiceRequest> ParseServiceRequest(std::string_view path, const PageSizes& sizes) {
  for (std::size_t i = 0; i < kServiceCount; ++i) {
    const QueryShape& shape = kShapes[i];
    if (!path.starts_with(shape.path)) continue;
    ServiceRequest request{static_cast<Service>(i), {}, 0};
    // A missing term leaves raw_term empty, and the path still counts as a request to this
    // service.
    if (const auto term = QueryParameter(path, shape.term)) request.raw_term = std::string(*term);
    const auto start = ParseCount(QueryParameter(path, shape.start));
    if (request.service == Service::kWebcrawler) {
      // The offset is the start of the page already read, so one page size is added: offset 0
      // gives 25 with the default size, and offset 25 gives 50. Without an offset the start stays
      // 0, the first page, so an absent offset and offset 0 must be kept apart. The min stops the
      // sum at SIZE_MAX instead of letting it wrap to a small start.
      if (start) request.start = *start + std::min(sizes[i], SIZE_MAX - *start);
    } else {
      request.start = start.value_or(0);
    }
    return request;
  }
  return std::nullopt;
}

std::string NextReference(Service service, std::string_view raw_term, std::size_t start) {
  const std::string term = EscapeForReference(raw_term);
  const std::string at = Num(start);
  switch (service) {
    case Service::kAltaVista:
      // "pg=q" comes before the term, but QueryParameter compares names and not values, so looking
      // up "q" still finds the last parameter.
      return "/cgi-bin/query?pg=q&what=web&stq=" + at + "&fmt=c&q=" + term;
    case Service::kDejaNews:
      return "/dnquery.xp?defaultOp=AND&svcclass=dncurrent&maxhits=30&query=" + term +
             "&firsthit=" + at;
    case Service::kLycos:
      return "/cgi-bin/pursuit?query=" + term +
             "&matchmode=and&minscore=.1&maxhits=10&terse=terse&first=" + at;
    case Service::kWebcrawler:
      return "/cgi-bin/WebQuery?cookie=61480&mode=compact&maxHits=25&offset=" + at +
             "&searchText=" + term;
    case Service::kInfoseek:
      return "/Titles?qt=" + term + "&col=WW&sv=IS&lk=fast&st=" + at;
    case Service::kWeb:
      return "/search?q=" + term + "&start=" + at;
  }
  return {};
}

std::string BuildResultBody(const ResultPage& page) {
  switch (page.service) {
    case Service::kAltaVista:
      return AltaVistaBody(page);
    case Service::kDejaNews:
      return DejaNewsBody(page);
    case Service::kLycos:
      return LycosBody(page);
    case Service::kWebcrawler:
      return WebcrawlerBody(page);
    case Service::kInfoseek:
      return InfoseekBody(page);
    case Service::kWeb:
      return WebBody(page);
  }
  return {};
}

std::string CutBody(std::string_view body) {
  std::vector<std::size_t> markers;
  for (std::size_t at = body.find("\"http"); at != std::string_view::npos;
       at = body.find("\"http", at + 1)) {
    markers.push_back(at);
  }
  // Without this return the index below would read from an empty vector.
  if (markers.empty()) return std::string(body.substr(0, body.size() / 2));
  // Six bytes are the quote, "http" and one more: the ":" of "http:", or the "s" of "https:". With
  // 3 markers the cut falls in the one at index 1; with 2 it is index 1 as well, and a single
  // marker is itself the middle.
  return std::string(body.substr(0, markers[markers.size() / 2] + 6));
}

}  // namespace vok::simulator
