#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/link_list.h"

namespace vok::services {

// The result links of one page of a metasearch instance's JSON answer
// (format=json): answer is the whole answer (status line and header
// included), its body a JSON object whose "results" is an array of
// objects, and the links are their "url" strings, in order, taken by the
// rule of OwnLinkCollector (own_links.h). An entry without a "url" string,
// or with one longer than kMaxReferenceBytes, is passed over.
//
// Returns false with the reason in *reason when the body is no such
// object: not JSON (bytes that are not UTF-8, a document cut short, arrays
// and objects nested too deep for the reader), no object, or an object
// without a "results" array; and when the body is longer than
// kMaxDocumentBytes (own_links.h). An empty array is a page without results.
bool GetJsonLinks(std::string_view answer, const std::vector<std::string>& own_domains,
                  LinkList* links, std::string* reason);

}  // namespace vok::services
