#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/service_settings.h"

namespace vok::frontend {

// Reads the sections of a services settings file that describe services of
// the user's own, one section per service:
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
// A value is the rest of its line after the first "=", blanks and tabs cut
// off at both ends, taken byte for byte: quotes, commas, semicolons and
// backslashes are part of it (markers are pieces of HTML). Lines that begin
// with ";" or "#" are comments; every other section is left to the rest of
// the file's reader. CR LF, CR and LF all end a line.
//
// Appends the services to *services in the order of the file. Returns false
// with the reason in *error, in words that follow the file's name ("has a
// bad value for service:X/query: ..."), for a key it does not know, a key
// given twice, a line without "=", a service without a query, a name that
// is empty or taken (by a built-in service or an earlier section, in any
// letter case), a query that is not an absolute http:// or https:// address
// with "{terms}" after its host and without blanks or control bytes, and a
// next page asked for in two ways or by an offset without a whole number of
// results per page; *services is then unchanged.
bool ReadOwnServices(std::string_view text, std::vector<services::OwnService>* services,
                     std::string* error);

}  // namespace vok::frontend
