/*
 * Turns an OpenSearch description into a service and the text of its settings section. One pass
 * over the XML gathers the name and the result addresses whose type and offsets can be used; these
 * are then tried in order of format until one makes a section. Trying an address means joining its
 * parameters, filling in its fields and parsing it as a web address. Whatever is dropped or
 * assumed on the way collects as notes in the result, and they are written into the section as
 * comments only once an address is accepted, when the notes are complete.
 */
#include "services/opensearch_description.h"

#include <algorithm>
#include <array>
#include <optional>

#include "net/web_address.h"
#include "platform/ascii.h"
#include "platform/whole_number.h"
#include "services/guarded_xml.h"
#include "services/html_href.h"
#include "services/own_links.h"
#include "services/query_template.h"
#include "services/service_format.h"

namespace vok::services {
namespace {

// The result formats a section can read, by the type a description gives,
// best first.
constexpr std::array<std::pair<std::string_view, ServiceFormat>, 5> kTypes = {{
    {"application/rss+xml", ServiceFormat::kRss},
    {"application/atom+xml", ServiceFormat::kAtom},
    {"application/json", ServiceFormat::kJson},
    {"text/html", ServiceFormat::kHtml},
    {"application/xhtml+xml", ServiceFormat::kHtml},
}};

// The fields of a description that have a value a section can write.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kDefaults = {{
    {"inputEncoding", "UTF-8"},
    {"outputEncoding", "UTF-8"},
    {"language", "*"},
}};

// The results per page a section asks for ({count}) and steps {startIndex}
// by.
constexpr std::int64_t kAssumedCount = QueryPaging{}.count;

// These fields stay in braces in the section, because their values change with each search or
// page; other fields are settled once, at import.
constexpr std::array<std::string_view, 4> kSectionFields = {"searchTerms", "startIndex",
                                                            "startPage", "count"};

// One result address as the description gives it. Rank and format are set only after the type has
// matched kTypes, and the two offsets are kept as digits that Offset has checked, which
// MakeSection relies on when it converts them.
struct Candidate {
  std::size_t rank = kTypes.size();
  ServiceFormat format = ServiceFormat::kHtml;
  std::string type;
  std::string template_text;
  std::string method;
  std::string index_offset;
  std::string page_offset;
  std::vector<std::pair<std::string, std::string>> params;
};

// Compares the local name, so a prefixed element such as <os:Url> matches "Url" as well.
bool Named(const QXmlStreamReader& reader, const char* name) {
  return reader.name() == QLatin1StringView(name);
}

std::string Quote(std::string_view text) { return std::string("\"").append(text).append("\""); }

// The template with its fields as a section takes them; false, with the
// reason, when it names a field that has no value.
bool RewriteFields(std::string_view text, std::string* query, std::vector<std::string>* notes,
                   std::string* reason) {
  query->clear();
  for (std::size_t at = 0; at < text.size();) {
    // A "{" with no "}" after it is no field and is copied like any other character.
    const std::size_t close = text[at] == '{' ? text.find('}', at) : std::string_view::npos;
    if (close == std::string_view::npos) {
      *query += text[at++];
      continue;
    }
    std::string_view name = text.substr(at + 1, close - at - 1);
    const bool optional = name.ends_with('?');
    // The mark goes before the lookups, so {startPage?} becomes {startPage} and {language?} still
    // gets its "*".
    if (optional) name.remove_suffix(1);
    at = close + 1;
    if (std::find(kSectionFields.begin(), kSectionFields.end(), name) != kSectionFields.end()) {
      query->append("{").append(name).append("}");
      continue;
    }
    const auto known = std::find_if(kDefaults.begin(), kDefaults.end(),
                                    [&](const auto& d) { return d.first == name; });
    if (known != kDefaults.end()) {
      *query += known->second;
    } else if (optional) {
      // Nothing is appended for the field: "&x={foo?}" becomes "&x=".
      notes->push_back("The optional field {" + std::string(name) + "?} is left empty");
    } else {
      *reason = "it needs the field {" + std::string(name) + "}, which has no value here";
      // The query is left half written here; MakeSection gives up on the candidate without reading
      // it.
      return false;
    }
  }
  return true;
}

// The section of candidate, or false with the reason it cannot be one.
bool MakeSection(const Candidate& candidate, const std::string& name, ImportedService* imported,
                 std::string* reason) {
  // A description that names no method means GET.
  if (!candidate.method.empty() && candidate.method != "get" && candidate.method != "GET") {
    *reason = "it is asked for with " + candidate.method + ", and only GET is sent";
    return false;
  }
  std::string address = candidate.template_text;
  // The parameters are joined before the fields are rewritten, since their values can hold fields
  // too, as in q={searchTerms}.
  for (const auto& [param, value] : candidate.params) {
    address += address.find('?') == std::string::npos ? '?' : '&';
    address += param + "=" + value;
  }
  // The notes stay local until the candidate is accepted, so a refused one leaves only its reason
  // behind.
  std::vector<std::string> notes;
  std::string query;
  if (!RewriteFields(address, &query, &notes, reason)) return false;
  for (std::size_t i = 0; i < query.size() && query[i] != ':'; ++i)
    query[i] = platform::AsciiLower(query[i]);
  if (!net::IsWebAddress(query) || HostOfAddress(query).empty()) {
    *reason = "its address " + Quote(query) + " is no http:// or https:// address";
    return false;
  }
  // Read as the services file will read it when the section is used.
  net::WebAddress parsed;
  platform::ErrorRecord why;
  if (!net::ParseWebAddress(query, &parsed, &why)) {
    *reason = "its address " + Quote(query) + " cannot be asked: " + why.text;
    return false;
  }
  const std::string& path = parsed.target;
  const NamedFields named = FieldsOf(path);
  // Only the part after the host is searched for fields, so search terms placed in the host name
  // do not count.
  if (!named.terms) {
    *reason = "its address has no {searchTerms} after the host";
    return false;
  }
  ExpandedQuery expanded;
  std::string paging_reason;
  // A trial run with the default paging, to learn whether the template can step from page to page.
  // Failing it does not refuse the address; it only adds a note.
  const bool steppable = ExpandQueryTemplate(path, QueryPaging{}, &expanded, &paging_reason);
  if (!steppable) {
    // The reason opens a sentence in the note, hence the capital.
    paging_reason[0] = platform::AsciiUpper(paging_reason[0]);
    notes.push_back(paging_reason + ": only its first page is asked for");
  }

  // Nothing fails from here on. The returns above leave the imported service untouched, so the
  // next candidate starts from a clean one. Settings go into the service and into the text alike,
  // and the two must keep agreeing.
  OwnService& service = imported->service;
  service.name = name;
  service.format = candidate.format;
  service.tls = query.starts_with("https:");
  service.host = HostOfAddress(query);
  service.port = parsed.port;
  service.query_path = path;
  service.own_domains = {service.host};
  std::string section = "[service:" + name + "]\n";
  section += "format=" + std::string(ServiceFormatName(candidate.format)) + "\n";
  // The text holds the full address, while the service keeps host, port and path apart.
  section += "query=" + query + "\n";
  const bool pages = named.start_page;
  const bool indexes = named.start_index;
  const bool counts = named.count;
  // {startIndex} needs the number of results as well as {count} does, because the index moves on
  // by that many for each page.
  if (indexes || counts) {
    service.results_per_page = kAssumedCount;
    section += "results_per_page=" + std::to_string(kAssumedCount) + "\n";
  }
  if (indexes && !counts)
    notes.push_back(
        "The address asks for no number of results per page: " + std::to_string(kAssumedCount) +
        " are assumed; results_per_page says how many a page lists");
  if (indexes) {
    // The value can be taken without a test because Offset lets through nothing but one to nine
    // digits.
    service.index_offset = *platform::ParseWholeNumber(candidate.index_offset);
    section += "index_offset=" + candidate.index_offset + "\n";
  }
  if (pages) {
    service.page_offset = *platform::ParseWholeNumber(candidate.page_offset);
    section += "page_offset=" + candidate.page_offset + "\n";
  }
  if (candidate.format == ServiceFormat::kHtml)
    notes.push_back(
        "Its results are HTML pages: every link of a page is taken; begin and end narrow them to "
        "the list of results");
  imported->section = std::move(section);
  imported->not_taken.insert(imported->not_taken.end(), notes.begin(), notes.end());
  return true;
}

// A number attribute of a description, "1" when it is not given; none for
// one that is no number.
std::optional<std::string> Offset(const QXmlStreamReader& reader, const char* name) {
  const std::string text = Attribute(reader, name);
  if (text.empty()) return "1";
  // Signs are refused with everything else that is no digit, so "0" passes and "-1" does not. Nine
  // digits keep the number below 1000000000, well within 32 bits.
  if (text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
    return std::nullopt;
  return text;
}

// The name as a section header can hold it: on one line, without "]".
std::string SectionName(std::string_view text, std::vector<std::string>* notes) {
  std::string name;
  bool changed = false;
  for (const char c : TrimAddress(text)) {
    // The cast keeps the bytes of UTF-8 letters, which are negative where char is signed, from
    // counting as control characters. "My [web]" becomes "My [web".
    if (c == ']' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      changed = true;
      continue;
    }
    name += c;
  }
  if (changed) notes->push_back("The name leaves out the \"]\" and control characters it held");
  return name;
}

}  // namespace

bool ImportOpenSearch(std::string_view description, ImportedService* imported,
                      std::string* reason) {
  *imported = ImportedService();
  GuardedXmlReader xml(description, "description");
  QXmlStreamReader& reader = xml.reader();
  std::string short_name;
  std::vector<Candidate> candidates;
  bool root = false;
  while (xml.Next()) {
    if (!reader.isStartElement()) continue;
    // The first start tag is the root; a file of another kind is refused before anything is
    // collected from it.
    if (!root) {
      if (!Named(reader, "OpenSearchDescription")) {
        *reason = "The file is no search description: its root element is <" +
                  reader.qualifiedName().toString().toStdString() + ">";
        return false;
      }
      root = true;
      continue;
    }
    // Depth 2 means a direct child of the root, so elements of the same name further down are
    // ignored. If ShortName is repeated, the last one counts.
    if (xml.depth() == 2 && Named(reader, "ShortName")) {
      short_name = xml.ElementText(1024);
    } else if (xml.depth() == 2 && Named(reader, "Url")) {
      Candidate candidate;
      // The attributes have to be read now: the loop below moves the reader on to other elements.
      candidate.type = Attribute(reader, "type");
      candidate.template_text = Attribute(reader, "template");
      candidate.method = Attribute(reader, "method");
      const std::string rel = Attribute(reader, "rel");
      const auto type = std::find_if(kTypes.begin(), kTypes.end(),
                                     [&](const auto& t) { return t.first == candidate.type; });
      const auto index_offset = Offset(reader, "indexOffset");
      const auto page_offset = Offset(reader, "pageOffset");
      const int level = xml.depth();
      // Reads on to the end tag of this Url, gathering the Param elements inside it. If the XML
      // breaks off, the loop ends too, and the failure is reported after the outer loop.
      while (xml.Next() && !(reader.isEndElement() && xml.depth() < level)) {
        if (reader.isStartElement() && Named(reader, "Param"))
          candidate.params.emplace_back(Attribute(reader, "name"), Attribute(reader, "value"));
      }
      const std::string what = "The address of type " + Quote(candidate.type);
      // Tested only after the loop above, so that the children of a skipped Url are already
      // consumed. A missing rel means results.
      if (!rel.empty() && rel != "results") continue;  // suggestions, self, collection
      if (type == kTypes.end()) {
        imported->not_taken.push_back(what + " is of no format a service reads");
      } else if (!index_offset || !page_offset) {
        imported->not_taken.push_back(what + " has an indexOffset or pageOffset that is no number");
      } else {
        // The rank is the place in kTypes: 0 for RSS, 4 for XHTML.
        candidate.rank = static_cast<std::size_t>(type - kTypes.begin());
        candidate.format = type->second;
        candidate.index_offset = *index_offset;
        candidate.page_offset = *page_offset;
        candidates.push_back(std::move(candidate));
      }
    }
  }
  // Broken XML ends the loop just as a complete file does, so this comes before anything collected
  // is used.
  if (xml.Failed()) {
    *reason = xml.Reason();
    return false;
  }
  if (!root) {
    *reason = "The description is empty";
    return false;
  }
  imported->name = SectionName(short_name, &imported->not_taken);
  // Also catches a name made up only of characters that SectionName leaves out, such as "]".
  if (imported->name.empty()) {
    *reason = "The description has no ShortName to name the service by";
    return false;
  }
  // Stable, so that addresses of the same type are tried in the order the description lists them.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.rank < b.rank; });
  for (const Candidate& candidate : candidates) {
    std::string why;
    if (MakeSection(candidate, imported->name, imported, &why)) {
      // What could not be taken, as comments under the header.
      std::string comments;
      // By now the list holds the notes from reading, those on refused candidates and those of the
      // accepted one. The full stop is added here, so notes are stored without one.
      for (const std::string& note : imported->not_taken) comments += "; " + note + ".\n";
      // SectionName lets no line break through, so the first one in the section ends its header.
      const std::size_t header_end = imported->section.find('\n') + 1;
      imported->section.insert(header_end, comments);
      return true;
    }
    // Besides becoming a comment if a later candidate succeeds, this is the reason given when none
    // does: the last refusal is reported.
    imported->not_taken.push_back("The address of type " + Quote(candidate.type) +
                                  " is passed over: " + why);
  }
  *reason = candidates.empty() ? "The description offers no result address a service reads"
                               : imported->not_taken.back();
  return false;
}

}  // namespace vok::services
