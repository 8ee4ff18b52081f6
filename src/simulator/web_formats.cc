/*
 * Turns one page of web search results into the form a request asks for, and writes the XML
 * descriptions that tell a client how to ask. ParseWebQuery reads the format, count and page
 * number out of a path, WebStart turns the page number into a result position, and BuildWebBody
 * hands the filled ResultPage to the builder for the format. WebNext closes the circle: the link
 * it writes uses the parameters ParseWebQuery reads back, so the two must change together.
 * DescriptionFormat and BuildDescription pair up the same way over the description's own path.
 * Nothing is kept between calls; the constant tables are indexed by WebFormat.
 */
#include "simulator/web_formats.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <algorithm>
#include <array>

#include "platform/whole_number.h"
#include "simulator/query_text.h"

namespace vok::simulator {
namespace {

// Indexed by the value of WebFormat, and searched to turn a name back into one, so the order here
// and in kTypes must stay that of the enum.
constexpr std::array<std::string_view, 4> kNames = {"html", "rss", "atom", "json"};
constexpr std::array<std::string_view, 4> kTypes = {"text/html", "application/rss+xml",
                                                    "application/atom+xml", "application/json"};

// An absent parameter stays absent instead of becoming 0, so callers can tell "not given" from a
// number.
std::optional<std::size_t> Number(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return vok::platform::ParseDigits<std::size_t>(*text);
}

std::string Num(std::size_t n) { return std::to_string(n); }

// Text for an XML document: made valid UTF-8 (a corpus title may be any
// bytes), the characters XML 1.0 cannot hold dropped, the markup characters
// escaped.
std::string XmlText(std::string_view text) {
  // Malformed bytes become U+FFFD here rather than failing, so one bad title cannot make the whole
  // document unreadable.
  const QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  QString kept;
  for (const QChar c : decoded) {
    // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0 allows.
    // The loop sees UTF-16 units, so a character beyond U+FFFF passes as its two surrogates, both
    // kept in order.
    if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') continue;
    if (c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) continue;
    kept += c;
  }
  return EscapeHtml(kept.toUtf8().toStdString());
}

// For JSON strings, which QJsonDocument escapes itself; XmlText would leave its entities visible
// in the values.
QString Utf16(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The web service's reference of the page that starts at start, in the
// form of query: by position for HTML and RSS, by page number for the rest.
std::string WebNext(const ResultPage& page, const WebQuery& query, std::size_t page_size) {
  // Read without a check: call this only for a page that has a next one, as AtomBody does.
  const std::size_t start = *page.next_start;
  std::string reference = NextReference(Service::kWeb, page.raw_term, start);
  if (query.format == WebFormat::kHtml) return reference;
  // Everything from the position parameter on is cut off, since the other formats add their own
  // parameters after the term.
  reference = reference.substr(0, reference.find("&start="));
  reference += "&format=" + std::string(WebFormatName(query.format));
  if (query.format == WebFormat::kRss) {
    reference += "&start=" + Num(start);
  } else {
    // Page numbers count from 1: with 10 results a page, position 20 gives 20 / 10 + 1 = 3, which
    // WebStart turns back into (3 - 1) * 10 = 20. page_size must not be 0.
    reference += std::string(query.format == WebFormat::kAtom ? "&page=" : "&pageno=") +
                 Num(start / page_size + 1);
  }
  // The count has to travel with the page number, because the same number means another position
  // under another page size.
  if (query.count) reference += "&count=" + Num(*query.count);
  return reference;
}

std::string RssBody(const ResultPage& page, const std::string& home, std::size_t page_size) {
  const std::string term = XmlText(page.shown_term);
  std::string body =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<rss version=\"2.0\" xmlns:opensearch=\"http://a9.com/-/spec/opensearch/1.1/\" "
      "xmlns:atom=\"http://www.w3.org/2005/Atom\">\n<channel>\n<title>" +
      term + " - Vok Web Search</title>\n<link>" + home + "/</link>\n<description>Results for " +
      term + "</description>\n<opensearch:totalResults>" + Num(page.total) +
      "</opensearch:totalResults>\n<opensearch:startIndex>" + Num(page.first_number) +
      "</opensearch:startIndex>\n<opensearch:itemsPerPage>" + Num(page_size) +
      "</opensearch:itemsPerPage>\n<atom:link rel=\"search\" "
      "type=\"application/opensearchdescription+xml\" href=\"" +
      home + "/opensearch/rss.xml\"/>\n";
  for (const ResultEntry& e : page.entries) {
    body += "<item>\n  <title>" + XmlText(e.title) + "</title>\n  <link>" + XmlText(e.url) +
            "</link>\n  <guid isPermaLink=\"true\">" + XmlText(e.url) + "</guid>\n  <description>" +
            Num(e.size) + " bytes</description>\n</item>\n";
  }
  return body + "</channel>\n</rss>\n";
}

std::string AtomBody(const ResultPage& page, const WebQuery& query, const std::string& home,
                     std::size_t page_size) {
  // Escaped once here for use as text; the id below starts from raw_term instead, which is first
  // escaped for a reference and then for XML.
  const std::string term = XmlText(page.shown_term);
  std::string body =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<feed xmlns=\"http://www.w3.org/2005/Atom\" "
      "xmlns:opensearch=\"http://a9.com/-/spec/opensearch/1.1/\">\n<title>" +
      term + " - Vok Web Search</title>\n<id>" + home +
      "/search?q=" + XmlText(EscapeForReference(page.raw_term)) +
      "</id>\n<updated>1996-05-14T00:00:00Z</updated>\n<link rel=\"alternate\" "
      "type=\"text/html\" href=\"" +
      home + "/\"/>\n<link rel=\"search\" type=\"application/opensearchdescription+xml\" href=\"" +
      home + "/opensearch/atom.xml\"/>\n";
  // The last page has no next link, which is how a reader following the links knows to stop. The
  // reference goes through XmlText because its parameters are joined by bare ampersands.
  if (page.next_start)
    body += "<link rel=\"next\" href=\"" + XmlText(WebNext(page, query, page_size)) + "\"/>\n";
  body += "<opensearch:totalResults>" + Num(page.total) +
          "</opensearch:totalResults>\n<opensearch:itemsPerPage>" + Num(page_size) +
          "</opensearch:itemsPerPage>\n";
  for (const ResultEntry& e : page.entries) {
    body += "<entry>\n  <title>" + XmlText(e.title) + "</title>\n  <link href=\"" + XmlText(e.url) +
            "\"/>\n  <link rel=\"related\" href=\"" + home + "/about\"/>\n  <id>" + XmlText(e.url) +
            "</id>\n  <updated>1996-05-14T00:00:00Z</updated>\n  <summary>" + Num(e.size) +
            " bytes</summary>\n</entry>\n";
  }
  return body + "</feed>\n";
}

QString Latin(const char* text) { return QString::fromLatin1(text); }

std::string JsonBody(const ResultPage& page) {
  QJsonArray results;
  for (const ResultEntry& e : page.entries) {
    QJsonObject result;
    result.insert(Latin("url"), Utf16(e.url));
    result.insert(Latin("title"), Utf16(e.title));
    result.insert(Latin("content"), Utf16(Num(e.size) + " bytes"));
    result.insert(Latin("engine"), Latin("vok"));
    result.insert(Latin("engines"), QJsonArray{Latin("vok")});
    result.insert(Latin("score"), 1.0);
    results.append(result);
  }
  // A metasearch instance's answer: the results, and beside them lists
  // whose links are no results (an infobox links the service's about page).
  QJsonObject about;
  about.insert(Latin("title"), Latin("About"));
  about.insert(Latin("url"), Utf16("https://" + page.web_host + "/about"));
  QJsonObject infobox;
  infobox.insert(Latin("infobox"), Latin("Vok Web Search"));
  infobox.insert(Latin("urls"), QJsonArray{about});
  QJsonObject answer;
  answer.insert(Latin("query"), Utf16(page.shown_term));
  // The cast picks one of QJsonValue's number constructors; an unsigned size would be ambiguous
  // between them.
  answer.insert(Latin("number_of_results"), static_cast<qint64>(page.total));
  answer.insert(Latin("results"), results);
  // These lists are present but empty, so a client that looks them up finds an array rather than a
  // missing key.
  for (const char* empty : {"answers", "corrections", "suggestions", "unresponsive_engines"})
    answer.insert(Latin(empty), QJsonArray{});
  answer.insert(Latin("infoboxes"), QJsonArray{infobox});
  return QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

// Ampersands are written as entities because the template is an XML attribute. A question mark
// inside the braces marks a parameter the client may leave empty, so only the JSON form requires
// its page. indexOffset is 0 where start counts from 0, as OpenSearch assumes 1 otherwise; page
// numbers do start at 1 and need no offset.
std::string UrlElement(WebFormat format, std::string_view web_host) {
  const std::string base = "http://" + std::string(web_host) + "/search?q={searchTerms}";
  switch (format) {
    case WebFormat::kHtml:
      return "  <Url type=\"text/html\" template=\"" + base +
             "&amp;start={startIndex?}\" indexOffset=\"0\"/>\n";
    case WebFormat::kRss:
      return "  <Url type=\"application/rss+xml\" template=\"" + base +
             "&amp;format=rss&amp;start={startIndex?}&amp;count={count?}\" indexOffset=\"0\"/>\n";
    case WebFormat::kAtom:
      return "  <Url type=\"application/atom+xml\" template=\"" + base +
             "&amp;format=atom&amp;page={startPage?}&amp;count={count?}\"/>\n";
    case WebFormat::kJson:
      return "  <Url type=\"application/json\" template=\"" + base +
             "&amp;format=json&amp;pageno={startPage}\"/>\n";
  }
  return {};
}

}  // namespace

std::string_view WebFormatName(WebFormat format) { return kNames[static_cast<int>(format)]; }

std::string_view WebContentType(WebFormat format) { return kTypes[static_cast<int>(format)]; }

// A missing or unknown format leaves the HTML default, and names match exactly, so "RSS" in
// capitals also gives HTML.
WebQuery ParseWebQuery(std::string_view path) {
  WebQuery query;
  const auto format = QueryParameter(path, "format");
  for (std::size_t i = 0; format && i < kNames.size(); ++i) {
    if (*format == kNames[i]) query.format = static_cast<WebFormat>(i);
  }
  // Out-of-range counts are pulled to the nearest bound, not refused: 0 becomes 1 and 500 becomes
  // 100.
  if (const auto count = Number(QueryParameter(path, "count")))
    query.count = std::clamp<std::size_t>(*count, 1, kMaxWebCount);
  // Each numbered format listens to its own parameter only; for HTML and RSS the page stays unset,
  // and WebStart then falls back to start.
  if (query.format == WebFormat::kAtom) query.page = Number(QueryParameter(path, "page"));
  if (query.format == WebFormat::kJson) query.page = Number(QueryParameter(path, "pageno"));
  return query;
}

std::size_t WebStart(const WebQuery& query, std::size_t start, std::size_t page_size) {
  if (!query.page) return start;
  // Page 0 is treated as page 1, which also keeps the subtraction from wrapping.
  const std::size_t page = std::max<std::size_t>(*query.page, 1) - 1;
  // A page beyond any result stands after the last one, without wrapping.
  return page > SIZE_MAX / page_size ? SIZE_MAX : page * page_size;
}

std::string BuildWebBody(const ResultPage& page, const WebQuery& query) {
  const std::string home = "https://" + page.web_host;
  // At least 1, since WebNext divides by it.
  const std::size_t page_size = std::max<std::size_t>(page.page_size, 1);
  switch (query.format) {
    case WebFormat::kHtml:
      return BuildResultBody(page);
    case WebFormat::kRss:
      return RssBody(page, home, page_size);
    case WebFormat::kAtom:
      return AtomBody(page, query, home, page_size);
    case WebFormat::kJson:
      return JsonBody(page);
  }
  return {};
}

std::optional<WebFormat> DescriptionFormat(std::string_view path) {
  constexpr std::string_view kPrefix = "/opensearch/";
  if (!path.starts_with(kPrefix) || !path.ends_with(".xml")) return std::nullopt;
  // The 4 is the length of ".xml": "/opensearch/atom.xml" has 20 characters, and 20 - 12 - 4
  // leaves the 4 of "atom". Prefix and suffix cannot overlap, so the length never goes below 0; an
  // empty name matches no format.
  const std::string_view name = path.substr(kPrefix.size(), path.size() - kPrefix.size() - 4);
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (name == kNames[i]) return static_cast<WebFormat>(i);
  }
  return std::nullopt;
}

std::string BuildDescription(WebFormat format, std::string_view web_host) {
  const std::string host(web_host);
  constexpr std::array<std::string_view, 4> kShortNames = {"Vok Web", "Vok Web RSS", "Vok Web Atom",
                                                           "Vok Web JSON"};
  const std::string name(kShortNames[static_cast<int>(format)]);
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<OpenSearchDescription xmlns=\"http://a9.com/-/spec/opensearch/1.1/\">\n"
      "  <ShortName>" +
      name +
      "</ShortName>\n  <Description>The bundled corpus, searched by the simulator</Description>\n"
      "  <InputEncoding>UTF-8</InputEncoding>\n";
  // A feed or JSON description lists the HTML address first and its own after it; the HTML one
  // would otherwise list the same address twice.
  if (format != WebFormat::kHtml) text += UrlElement(WebFormat::kHtml, web_host);
  text += UrlElement(format, web_host);
  text += "  <Url type=\"application/x-suggestions+json\" rel=\"suggestions\" template=\"http://" +
          host +
          "/suggest?q={searchTerms}\"/>\n  <Url type=\"application/opensearchdescription+xml\" "
          "rel=\"self\" template=\"http://" +
          host + "/opensearch/" + std::string(WebFormatName(format)) +
          ".xml\"/>\n</OpenSearchDescription>\n";
  return text;
}

}  // namespace vok::simulator
