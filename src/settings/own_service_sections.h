#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "services/service_settings.h"

namespace vok::settings {

// The name of a section that describes a service of the user's own, one
// section per service:
//
//   [service:NAME]
//   query=https://search.example/find?q={terms}&lang=en
//   own_domain=example other.test (optional; default the query's host)
//   begin=<ol id="results">       (optional)
//   end=</ol>                     (optional)
//   next_marker=rel="next"        (optional; or the three below)
//   offset_parameter=start
//   results_per_page=10
//   first_offset=0                (optional)
//
// begins with this; NAME is the rest, blanks and tabs cut off.
inline constexpr std::string_view kOwnServiceSectionPrefix = "service:";

// Whether key is one of those above.
bool IsOwnServiceKey(std::string_view key);

// One [service:NAME] section as the services settings file gives it (whose
// reader has refused a key it does not take or gives twice): the values
// byte for byte (markers are pieces of HTML, with their quotes, commas,
// semicolons and backslashes).
struct OwnServiceSection {
  std::string name;
  std::map<std::string, std::string, std::less<>> values;
};

// Builds the services the sections describe and appends them to *services
// in the order of the file. Returns false with the reason in *error, in
// words that follow the file's name ("has a bad value for
// service:X/query: ..."), for a service without a query, a name that is
// empty or taken (by a built-in service or an earlier section, in any
// letter case), a query that is not an absolute http:// or https:// address
// with "{terms}" after its host and without blanks or control bytes, and a
// next page asked for in two ways or by an offset without a whole number of
// results per page; *services is then unchanged.
bool ReadOwnServices(const std::vector<OwnServiceSection>& sections,
                     std::vector<services::OwnService>* services, std::string* error);

}  // namespace vok::settings
