#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "services/html_href.h"
#include "services/link_list.h"

namespace vok::services {

// Gathers the result links of one page of a service of the user's own,
// whatever the page's format, by one rule: an address counts when it is an
// absolute http:// or https:// address whose host is none of the own
// domains nor a host under one of them (in any letter case). It is added
// with its scheme in lower case and a double quote written %22 (as a
// browser sends it; a double quote ends an entry of the list), and only the
// first time it is met on the page: the repeats are dropped when the
// collector goes (LinkList::DropRepeats), by offsets into the list, so that
// a page of distinct links costs no more than its links.
class OwnLinkCollector {
 public:
  // links is emptied; it must outlive the collector.
  OwnLinkCollector(const std::vector<std::string>& own_domains, LinkList* links);
  ~OwnLinkCollector();

  OwnLinkCollector(const OwnLinkCollector&) = delete;
  OwnLinkCollector& operator=(const OwnLinkCollector&) = delete;

  // Adds address when it counts; says whether it did (a repeat counts too,
  // and goes when the collector does).
  bool Add(std::string address);

 private:
  OwnDomainFilter filter_;
  LinkList* links_;
};

// The largest body of a feed or a JSON answer that is read. Qt's readers
// hold a document several times over (the XML reader the whole body in
// UTF-16, the JSON document every value besides), and the links they give
// are texts of their own, so a body near the answer bound would cost
// several times the bound (a JSON answer of 1.5 MiB of distinct links takes
// some 17 MB); a page of results of today is some tens of kilobytes. A larger body is refused, with
// TooLargeReason.
inline constexpr std::size_t kMaxDocumentBytes = std::size_t{1536} << 10;

// The reason a body over kMaxDocumentBytes is refused; what names what it
// should have been ("feed", "JSON answer").
std::string TooLargeReason(std::string_view what, std::size_t body_bytes);

// The body of a whole answer (status line and header included) that a feed
// or JSON reader may read: what follows its head (net::ClassicHeadEnd), at
// most kMaxDocumentBytes of it. False, with the reason in *reason, for an
// answer whose head never ends and for a body over the bound; what names
// the document as TooLargeReason does.
bool DocumentBody(std::string_view answer, std::string_view what, std::string_view* body,
                  std::string* reason);

// Tab, CR and LF removed and blanks cut off at both ends, as browsers treat
// an address written in a document.
std::string TrimAddress(std::string_view text);

}  // namespace vok::services
