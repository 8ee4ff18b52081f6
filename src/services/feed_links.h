#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/link_list.h"

namespace vok::services {

// The result links of one page of an RSS or an Atom feed: answer is the
// whole answer (status line and header included), and the feed is its
// body. RSS (2.0, and 1.0 with its items beside the channel): the <link> of
// each <item>, else its <guid> unless that says isPermaLink="false", else
// its Atom link. Atom: the href of each <entry>'s <link> whose rel is
// "alternate" or not given. Each address is trimmed as a browser trims an
// address and taken by the rule of OwnLinkCollector (own_links.h), in
// document order. An address longer than kMaxReferenceBytes is passed over.
//
// Returns false with the reason in *reason when the body is no feed: not
// well-formed XML (bytes outside its encoding, a document cut short),
// entities declared or used, elements nested too deep (guarded_xml.h), or
// a root element that is neither <rss>, <rdf:RDF> nor Atom's <feed>, or a
// body longer than kMaxDocumentBytes (own_links.h). A
// feed without items is a page without results, not a failure.
bool GetFeedLinks(std::string_view answer, const std::vector<std::string>& own_domains,
                  LinkList* links, std::string* reason);

// The next page a feed names itself: the href of an Atom <link rel="next">
// of the feed or of its channel (not of an item), as it is written (a
// modern request resolves it against the page); empty when there is none
// or the body is no feed or longer than kMaxDocumentBytes.
std::string GetFeedNext(std::string_view answer);

}  // namespace vok::services
