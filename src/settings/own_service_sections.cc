/*
 * Turns the raw keys and values of the [service:NAME] sections into OwnService records.
 * ReadOwnServices checks a section's name against those already taken, then has a ServiceBuilder
 * fill one service, stopping at the first refusal. The builder's steps depend on their order: the
 * query yields the host that the own domains default to, and the markers must be stored before the
 * two paging steps, which check them against the offset keys and the query's fields. Finished
 * services gather in a local list and reach the caller's vector after the last section has passed.
 */
#include "settings/own_service_sections.h"

#include <algorithm>
#include <array>
#include <utility>

#include "net/web_address.h"
#include "platform/ascii.h"
#include "platform/error_record.h"
#include "platform/whole_number.h"
#include "services/database_table.h"
#include "services/query_template.h"
#include "services/service_format.h"

namespace vok::settings {
namespace {

// The count is part of the type: a longer list does not compile until it is raised, and a count
// too large would leave empty entries, so that IsOwnServiceKey took an empty key.
constexpr std::array<std::string_view, 11> kKeys = {
    "query", "format",      "index_offset",     "page_offset",      "own_domain",   "begin",
    "end",   "next_marker", "offset_parameter", "results_per_page", "first_offset",
};

using platform::AsciiLower;

bool HoldsControlOrBlank(std::string_view text) {
  return std::any_of(text.begin(), text.end(), platform::IsControlOrSpace);
}

// The domains of a list separated by blanks, tabs or commas, in lower case;
// ".example.test" and "example.test" say the same.
std::vector<std::string> Domains(std::string_view list) {
  std::vector<std::string> domains;
  // For ".Example.test, other.test" the first round finds begin 0 and end 13, cuts the dot and
  // stores "example.test"; the next starts at the comma, skips it and the blank, and stores
  // "other.test".
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t begin = list.find_first_not_of(" \t,", at);
    if (begin == std::string_view::npos) break;
    std::size_t end = list.find_first_of(" \t,", begin);
    if (end == std::string_view::npos) end = list.size();
    std::string_view domain = list.substr(begin, end - begin);
    // For a word of nothing but dots the search gives npos, which min cuts down to the word's
    // length; the word becomes empty and is dropped below.
    domain.remove_prefix(std::min(domain.find_first_not_of('.'), domain.size()));
    if (!domain.empty()) domains.push_back(AsciiLower(domain));
    at = end;
  }
  return domains;
}

class ServiceBuilder {
 public:
  ServiceBuilder(const OwnServiceSection& section, std::string* error)
      : section_(section), error_(*error) {}

  // After a false return *service may be partly filled, so the caller must throw it away, as
  // ReadOwnServices does.
  bool Build(services::OwnService* service) {
    service->name = section_.name;
    if (!Format(service) || !Query(service)) return false;
    service->own_domains = Domains(Value("own_domain"));
    // A list that held only separators and dots falls back to the host as well; Query has set it
    // by now.
    if (service->own_domains.empty()) service->own_domains.push_back(AsciiLower(service->host));
    service->begin_marker = Value("begin");
    service->end_marker = Value("end");
    service->next_marker = Value("next_marker");
    return NextPage(service) && PagingFields(service);
  }

 private:
  // A missing key and a key with an empty value look the same to the callers. The view points into
  // the section's map and is good as long as the section is.
  std::string_view Value(std::string_view key) const {
    const auto found = section_.values.find(key);
    return found == section_.values.end() ? std::string_view() : std::string_view(found->second);
  }

  // Returns false so that a check can refuse and leave in one statement. results_per_page=0 in
  // service X, where that key applies, reads "has a bad value for service:X/results_per_page: 0 (a
  // whole number from 1 up)".
  bool Bad(std::string_view key, std::string_view why) {
    error_ = "has a bad value for service:" + section_.name + "/" + std::string(key) + ": " +
             std::string(Value(key)) + " (" + std::string(why) + ")";
    return false;
  }

  // Markers belong to HTML pages; a feed or a JSON answer names its results
  // itself.
  bool Format(services::OwnService* service) {
    const std::string_view format = Value("format");
    if (format.empty()) return true;
    const std::optional<services::ServiceFormat> parsed = services::ParseServiceFormat(format);
    if (!parsed) return Bad("format", "html, rss, atom or json");
    service->format = *parsed;
    if (*parsed == services::ServiceFormat::kHtml) return true;
    for (const std::string_view key : {"begin", "end", "next_marker"}) {
      if (!Value(key).empty()) return Bad(key, "it goes with format=html");
    }
    return true;
  }

  bool Query(services::OwnService* service) {
    constexpr std::string_view kWhat =
        "an address that begins with http:// or https:// and holds {terms} or {searchTerms} "
        "after its host";
    std::string_view query = Value("query");
    if (query.empty()) {
      error_ = "has no query for [service:" + section_.name + "]";
      return false;
    }
    // Tested before the general address check, so that a blank gets the advice about %20 and not
    // the broader message.
    if (HoldsControlOrBlank(query))
      return Bad("query", "an address holds no blanks or control bytes; write a blank as %20");
    if (!net::IsWebAddress(query)) return Bad("query", kWhat);
    // Read as every address is; the fragment is never sent, and a user name
    // before "@" is dropped.
    net::WebAddress address;
    platform::ErrorRecord reason;
    if (!net::ParseWebAddress(query, &address, &reason)) return Bad("query", reason.text);
    if (services::FieldsOf(address.host).terms || !services::FieldsOf(address.target).terms)
      return Bad("query", kWhat);
    service->tls = address.tls;
    service->host = std::move(address.host);
    service->port = address.port;
    service->query_path = std::move(address.target);
    services::ExpandedQuery expanded;
    std::string why;
    // A trial run with default paging whose result is dropped: a template that cannot be expanded
    // is refused while the settings are read, not at the first search.
    if (!services::ExpandQueryTemplate(service->query_path, services::QueryPaging{}, &expanded,
                                       &why))
      return Bad("query", why);
    return true;
  }

  bool NextPage(services::OwnService* service) {
    const std::string_view parameter = Value("offset_parameter");
    const std::string_view per_page = Value("results_per_page");
    const std::string_view first = Value("first_offset");
    if (parameter.empty()) {
      if (!first.empty()) return Bad("first_offset", "it goes with offset_parameter");
      return true;
    }
    if (!service->next_marker.empty())
      return Bad("offset_parameter", "next_marker already says how the next page is found");
    // These characters divide a query into its parts, so a name holding one would not stay a
    // single parameter.
    if (HoldsControlOrBlank(parameter) || parameter.find_first_of("&=?#") != std::string::npos)
      return Bad("offset_parameter", "the name of a parameter of the query");
    const auto step = platform::ParseWholeNumber(per_page);
    if (!step || *step < 1) return Bad("results_per_page", "a whole number from 1 up");
    std::int64_t first_value = 0;
    if (!first.empty()) {
      const auto value = platform::ParseWholeNumber(first);
      if (!value) return Bad("first_offset", "a whole number");
      first_value = *value;
    }
    // Stored after all the checks. A non-empty offset_parameter also tells PagingFields that
    // results_per_page has been dealt with.
    service->offset_parameter = std::string(parameter);
    service->results_per_page = *step;
    service->first_offset = first_value;
    return true;
  }

  // A search description's paging fields in the query: {startIndex} and
  // {count} are stepped by results_per_page, {startPage} by one, from
  // index_offset and page_offset.
  bool PagingFields(services::OwnService* service) {
    const services::NamedFields fields = services::FieldsOf(service->query_path);
    const bool paged = fields.start_index || fields.start_page;
    if (paged && !service->next_marker.empty())
      return Bad("next_marker", "the query's paging fields already say how the next page is found");
    const std::string_view per_page = Value("results_per_page");
    // With an offset_parameter NextPage has already checked and stored the step. Without one it
    // needs {startIndex} or {count}; {startPage} alone does not take it, since pages are counted
    // by one.
    if (service->offset_parameter.empty() && !per_page.empty()) {
      if (!fields.start_index && !fields.count)
        return Bad("results_per_page", "it goes with offset_parameter, {startIndex} or {count}");
      const auto step = platform::ParseWholeNumber(per_page);
      if (!step || *step < 1) return Bad("results_per_page", "a whole number from 1 up");
      service->results_per_page = *step;
    }
    // Reads one optional offset: left out, it keeps the service's initial value; given without its
    // field in the query, it is refused, as it would have no effect.
    const auto offset = [&](std::string_view key, bool named, std::string_view field,
                            std::int64_t* into) {
      const std::string_view text = Value(key);
      if (text.empty()) return true;
      if (!named) return Bad(key, "it goes with " + std::string(field) + " in the query");
      const auto value = platform::ParseWholeNumber(text);
      if (!value) return Bad(key, "a whole number");
      *into = *value;
      return true;
    };
    return offset("index_offset", fields.start_index, "{startIndex}", &service->index_offset) &&
           offset("page_offset", fields.start_page, "{startPage}", &service->page_offset);
  }

  const OwnServiceSection& section_;
  std::string& error_;
};

// The name is taken, by a built-in service or by one read before, in any
// letter case: the command line finds services without regard to it.
bool NameTaken(std::string_view name, const std::vector<std::string>& taken) {
  const std::string lower = AsciiLower(name);
  return std::any_of(taken.begin(), taken.end(),
                     [&](const std::string& other) { return AsciiLower(other) == lower; });
}

}  // namespace

bool IsOwnServiceKey(std::string_view key) {
  return std::find(kKeys.begin(), kKeys.end(), key) != kKeys.end();
}

bool ReadOwnServices(const std::vector<OwnServiceSection>& sections,
                     std::vector<services::OwnService>* services, std::string* error) {
  std::vector<std::string> taken = services::BuiltInDatabaseNames();
  // Services already in *services take their names too, so a second call cannot add one of the
  // same name.
  for (const services::OwnService& earlier : *services) taken.push_back(earlier.name);
  std::vector<services::OwnService> read;
  for (const OwnServiceSection& section : sections) {
    if (section.name.empty() ||
        std::any_of(section.name.begin(), section.name.end(), platform::IsControlByte)) {
      *error =
          "has a service without a name of printable characters: [service:" + section.name + "]";
      return false;
    }
    if (NameTaken(section.name, taken)) {
      *error = "names a second service " + section.name +
               " (letter case does not tell names apart, and the built-in names are taken)";
      return false;
    }
    services::OwnService service;
    if (!ServiceBuilder(section, error).Build(&service)) return false;
    // Must come before the move below, which may leave service.name empty.
    taken.push_back(service.name);
    read.push_back(std::move(service));
  }
  // The one place where *services changes, which keeps it untouched when a section is refused.
  services->insert(services->end(), std::make_move_iterator(read.begin()),
                   std::make_move_iterator(read.end()));
  return true;
}

}  // namespace vok::settings
