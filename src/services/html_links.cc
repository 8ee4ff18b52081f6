#include "services/html_links.h"

#include "services/html_attribute.h"
#include "services/html_href.h"
#include "services/html_tree.h"
#include "services/link_extraction.h"
#include "services/own_links.h"

namespace vok::services {

bool GetHtmlLinks(std::string_view page, const std::vector<std::string>& own_domains,
                  std::string_view begin_marker, std::string_view end_marker, LinkList* links) {
  links->clear();
  std::string_view part = page;
  if (!begin_marker.empty()) {
    const std::size_t begin = part.find(begin_marker);
    if (begin == std::string_view::npos) return true;
    part.remove_prefix(begin + begin_marker.size());
  }
  if (!end_marker.empty()) part = part.substr(0, part.find(end_marker));

  if (part.size() > kMaxTokenizedResultBytes)
    return GetOwnServiceLinks(part, own_domains, "", "", links);
  const HtmlTree tree(part);
  if (!tree.parsed()) return GetOwnServiceLinks(part, own_domains, "", "", links);
  OwnLinkCollector collector(own_domains, links);
  tree.ForEachElement([&](const GumboNode& element) {
    const GumboTag tag = element.v.element.tag;
    if ((tag != GUMBO_TAG_A && tag != GUMBO_TAG_AREA) ||
        element.v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
      return;
    const GumboAttribute* href = FindAttribute(element, "href");
    if (href == nullptr) return;
    collector.Add(AddressText(AttributeText(*href, ReferencedCharacters::kPercentEncoded)));
  });
  return true;
}

}  // namespace vok::services
