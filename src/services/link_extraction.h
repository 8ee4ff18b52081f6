#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/link_list.h"

namespace vok::services {

// Every extractor takes the whole answer of one result page (status line and
// header included) and replaces the content of *links with the links found.
// It returns false when the page is malformed for its service: a link marker
// (a double quote directly followed by "http") without a closing double quote,
// an anchor with no link marker after it, or (Webcrawler) an "<img src=" with
// no "<a href=" after it. Each search starts where the previous one matched,
// so the page is read in one pass.

// Each anchor found yields the first quoted http link after it. One or two
// anchors; with two, the second is searched from where the first was found.
bool GetAnchoredLinks(std::string_view page, const std::vector<std::string_view>& anchors,
                      LinkList* links);

bool GetDejaNewsLinks(std::string_view page, LinkList* links);    // "<DT>"
bool GetLycosLinks(std::string_view page, LinkList* links);       // ") <a href="
bool GetWebcrawlerLinks(std::string_view page, LinkList* links);  // "<img src=", "<a href="
bool GetInfoseekLinks(std::string_view page, LinkList* links);    // "<DT><B>"

// Every quoted http text of the page, except those containing own_domain.
bool GetAltaVistaLinks(std::string_view page, std::string_view own_domain, LinkList* links);

// The links of a result page of a service of the user's own, by the rule
// today's pages follow: every href value (html_href.h) that is an absolute
// http:// or https:// address whose host is none of own_domains nor a host
// under one of them (in any letter case), as AddressOfHref gives it with its
// scheme in lower case and a double quote written %22, each
// address once, in page order. A non-empty begin_marker narrows the search
// to what follows its first occurrence (nothing, when the page lacks it), a
// non-empty end_marker to what precedes its first occurrence after that.
// Markers are exact, case-sensitive texts. Never fails.
bool GetOwnServiceLinks(std::string_view page, const std::vector<std::string>& own_domains,
                        std::string_view begin_marker, std::string_view end_marker,
                        LinkList* links);

}  // namespace vok::services
