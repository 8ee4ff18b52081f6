#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vok::services {

// The fields of a query address of a service of the user's own. The term
// goes where "{terms}" stands, or "{searchTerms}" as a search description
// writes it. A description's paging fields count too: "{startIndex}" (the
// number of the page's first result), "{startPage}" (the number of the
// page) and "{count}" (results asked for per page), each also with a "?"
// before its "}" (the description's mark of a field a service may do
// without). The first page asks with startIndex at index_offset and
// startPage at page_offset; each later page with startIndex raised by
// count and startPage by one. Every other "{" stands for itself.
struct QueryPaging {
  // Ten when the settings do not say: the description cannot, and most
  // services list ten.
  std::int64_t count = 10;
  std::int64_t index_offset = 1;
  std::int64_t page_offset = 1;
};

// A query parameter stepped from one result page to the next (StepOffset).
struct SteppedParameter {
  std::string name;
  std::int64_t first = 0;
  std::int64_t step = 0;
  friend bool operator==(const SteppedParameter&, const SteppedParameter&) = default;
};

struct ExpandedQuery {
  // The path of the first result page as a service row writes it: "{term}"
  // where the term goes, the paging fields filled in with their first
  // values, every other "{" written "%7B" (the same in an address), so
  // that nothing else is taken for a field of the row.
  std::string row_path;
  // A parameter per paging field, in the order of the address.
  std::vector<SteppedParameter> stepped;
};

// Expands query_path (path and query, e.g. "/s?q={searchTerms}&p={startPage}").
// A startIndex or startPage field must be the whole value of a parameter of
// the query ("&start={startIndex}"), since the next page is asked for with
// that parameter stepped; otherwise returns false with the reason in
// *reason (the rest of *expanded is filled in all the same).
bool ExpandQueryTemplate(std::string_view query_path, const QueryPaging& paging,
                         ExpandedQuery* expanded, std::string* reason);

// Which fields query_path names, in any of their spellings: what a settings
// file's reader checks a query by (a query must name the term; the keys of
// the paging fields go with them).
struct NamedFields {
  bool terms = false;
  bool start_index = false;
  bool start_page = false;
  bool count = false;
};
NamedFields FieldsOf(std::string_view query_path);

// reference with every parameter of stepped stepped in turn (StepOffset);
// empty when one of them would not fit in 64 bits.
std::string StepParameters(std::string_view reference,
                           const std::vector<SteppedParameter>& stepped);

}  // namespace vok::services
