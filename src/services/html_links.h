#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "services/link_list.h"

namespace vok::services {

// The largest part of a result page GetHtmlLinks reads with the tokenizer.
// Its tree of a page dense with links takes over twenty times the page's
// bytes (a page of 768 KiB of distinct links some 17 MB, one of 1 MiB some
// 23), so a page near the answer bound would take many times the bound; a
// result page of today is a few hundred kilobytes. Above it the byte
// scanner reads the links out of the page's own bytes, at no cost beyond
// them.
inline constexpr std::size_t kMaxTokenizedResultBytes = std::size_t{768} << 10;

// The links of a result page of a service of the user's own, read with an
// HTML5 tokenizer (html_tree.h): the href of every a and area element, as a
// browser reads it (AttributeText, then AddressText: every character
// reference decoded, quoted or unquoted, tabs and line breaks dropped, bytes
// beyond ASCII written %HH), that is an absolute http:// or https:// address
// whose host is none of own_domains nor a host under one of them (in any
// letter case); its scheme in lower case, each address once, in page order.
// A non-empty begin_marker narrows the page to what follows its first
// occurrence (nothing, when the page lacks it), a non-empty end_marker to
// what precedes its first occurrence after that; markers are exact,
// case-sensitive texts, and the part between them is read as a page of its
// own. A part larger than kMaxTokenizedResultBytes, or whose tags nest
// deeper than the tokenizer takes (kMaxNesting), is read by
// GetOwnServiceLinks instead. Replaces the content of *links; never fails.
bool GetHtmlLinks(std::string_view page, const std::vector<std::string>& own_domains,
                  std::string_view begin_marker, std::string_view end_marker, LinkList* links);

}  // namespace vok::services
