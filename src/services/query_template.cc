#include "services/query_template.h"

#include <array>
#include <optional>

#include "services/next_page.h"

namespace vok::services {
namespace {

enum class Field { kTerms, kStartIndex, kStartPage, kCount };

constexpr std::array<std::pair<std::string_view, Field>, 5> kFieldNames = {{
    {"terms", Field::kTerms},
    {"searchTerms", Field::kTerms},
    {"startIndex", Field::kStartIndex},
    {"startPage", Field::kStartPage},
    {"count", Field::kCount},
}};

// The field that begins at index at of path (at its "{"), and its length.
std::optional<Field> FieldAt(std::string_view path, std::size_t at, std::size_t* length) {
  for (const auto& [name, field] : kFieldNames) {
    const std::string_view rest = path.substr(at + 1);
    if (!rest.starts_with(name)) continue;
    std::size_t end = name.size();
    // "{terms?}" is no spelling of the term's field: it was never optional.
    if (field != Field::kTerms || name != "terms") {
      if (end < rest.size() && rest[end] == '?') ++end;
    }
    if (end < rest.size() && rest[end] == '}') {
      *length = end + 2;
      return field;
    }
  }
  return std::nullopt;
}

// The name of the query parameter whose value begins at index at of path:
// the text between the "?" or "&" before it and the "=" just before at.
// Empty when at is no such place.
std::string_view ParameterBefore(std::string_view path, std::size_t at) {
  const std::size_t question = path.find('?');
  if (question == std::string_view::npos || at <= question + 1 || path[at - 1] != '=') return {};
  const std::size_t start = path.find_last_of("?&", at - 2);
  if (start == std::string_view::npos || start < question) return {};
  return path.substr(start + 1, at - 1 - (start + 1));
}

}  // namespace

bool ExpandQueryTemplate(std::string_view query_path, const QueryPaging& paging,
                         ExpandedQuery* expanded, std::string* reason) {
  expanded->row_path.clear();
  expanded->stepped.clear();
  bool steppable = true;
  for (std::size_t at = 0; at < query_path.size();) {
    std::size_t length = 0;
    const std::optional<Field> field =
        query_path[at] == '{' ? FieldAt(query_path, at, &length) : std::nullopt;
    if (!field) {
      expanded->row_path +=
          query_path[at] == '{' ? std::string("%7B") : std::string(1, query_path[at]);
      ++at;
      continue;
    }
    const std::string_view spelled = query_path.substr(at, length);
    std::int64_t value = 0;
    switch (*field) {
      case Field::kTerms:
        expanded->row_path += "{term}";
        at += length;
        continue;
      case Field::kCount:
        value = paging.count;
        break;
      case Field::kStartIndex:
      case Field::kStartPage: {
        const bool index = *field == Field::kStartIndex;
        value = index ? paging.index_offset : paging.page_offset;
        const std::string_view parameter = ParameterBefore(query_path, at);
        const std::size_t after = at + length;
        if (parameter.empty() ||
            (after < query_path.size() && query_path[after] != '&' && query_path[after] != '#')) {
          if (steppable)
            *reason = "the field " + std::string(spelled) +
                      " is not the whole value of a parameter of the query";
          steppable = false;
        } else {
          expanded->stepped.push_back({std::string(parameter), value, index ? paging.count : 1});
        }
        break;
      }
    }
    expanded->row_path += std::to_string(value);
    at += length;
  }
  return steppable;
}

NamedFields FieldsOf(std::string_view query_path) {
  NamedFields named;
  for (std::size_t at = query_path.find('{'); at != std::string_view::npos;
       at = query_path.find('{', at + 1)) {
    std::size_t length = 0;
    const std::optional<Field> field = FieldAt(query_path, at, &length);
    if (!field) continue;
    // The members in the order of Field.
    constexpr std::array<bool NamedFields::*, 4> kMembers = {
        &NamedFields::terms, &NamedFields::start_index, &NamedFields::start_page,
        &NamedFields::count};
    named.*kMembers[static_cast<std::size_t>(*field)] = true;
  }
  return named;
}

std::string StepParameters(std::string_view reference,
                           const std::vector<SteppedParameter>& stepped) {
  std::string next(reference);
  for (const SteppedParameter& parameter : stepped) {
    next = StepOffset(next, parameter.name, parameter.first, parameter.step);
    if (next.empty()) return next;
  }
  return next;
}

}  // namespace vok::services
