#include "services/feed_links.h"

#include "services/guarded_xml.h"
#include "services/next_page.h"
#include "services/own_links.h"

namespace vok::services {
namespace {

constexpr std::string_view kAtom = "http://www.w3.org/2005/Atom";

bool IsAtom(const QXmlStreamReader& reader) {
  return reader.namespaceUri() == QLatin1StringView(kAtom.data(), kAtom.size());
}

bool Named(const QXmlStreamReader& reader, const char* name) {
  return reader.name() == QLatin1StringView(name);
}

// An Atom link's relation: "alternate" when it names none.
std::string Relation(const QXmlStreamReader& reader) {
  const std::string rel = Attribute(reader, "rel");
  return rel.empty() ? "alternate" : rel;
}

// What one item or entry gives as its address, read up to its end.
std::string ItemAddress(GuardedXmlReader& xml) {
  QXmlStreamReader& reader = xml.reader();
  const int level = xml.depth();
  std::string link;
  std::string guid;
  std::string atom_link;
  while (xml.Next()) {
    if (reader.isEndElement() && xml.depth() < level) break;
    if (!reader.isStartElement() || xml.depth() != level + 1) continue;
    if (IsAtom(reader) && Named(reader, "link")) {
      if (atom_link.empty() && Relation(reader) == "alternate")
        atom_link = TrimAddress(Attribute(reader, "href"));
    } else if (Named(reader, "link")) {
      if (link.empty()) link = TrimAddress(xml.ElementText(kMaxReferenceBytes));
    } else if (Named(reader, "guid")) {
      const bool permalink = Attribute(reader, "isPermaLink") != "false";
      const std::string text = TrimAddress(xml.ElementText(kMaxReferenceBytes));
      if (guid.empty() && permalink) guid = text;
    }
  }
  if (!link.empty()) return link;
  if (!guid.empty()) return guid;
  return atom_link;
}

// Reads the feed's root element; false, with the reason, when the body is
// no feed at all.
bool ReadRoot(GuardedXmlReader& xml, std::string* reason) {
  QXmlStreamReader& reader = xml.reader();
  while (xml.Next()) {
    if (!reader.isStartElement()) continue;
    if (Named(reader, "rss") || Named(reader, "RDF") || (IsAtom(reader) && Named(reader, "feed")))
      return true;
    *reason = "The answer is no RSS or Atom feed: its root element is <" +
              reader.qualifiedName().toString().toStdString() + ">";
    return false;
  }
  *reason = xml.Failed() ? xml.Reason() : "The feed is empty";
  return false;
}

}  // namespace

bool GetFeedLinks(std::string_view answer, const std::vector<std::string>& own_domains,
                  LinkList* links, std::string* reason) {
  links->clear();
  std::string_view body;
  if (!DocumentBody(answer, "feed", &body, reason)) return false;
  GuardedXmlReader xml(body, "feed");
  if (!ReadRoot(xml, reason)) return false;
  QXmlStreamReader& reader = xml.reader();
  OwnLinkCollector collector(own_domains, links);
  while (xml.Next()) {
    if (reader.isStartElement() && (Named(reader, "item") || Named(reader, "entry"))) {
      const std::string address = ItemAddress(xml);
      if (address.size() <= kMaxReferenceBytes) collector.Add(address);
    }
  }
  if (xml.Failed()) {
    links->clear();
    *reason = xml.Reason();
    return false;
  }
  return true;
}

std::string GetFeedNext(std::string_view answer) {
  std::string_view body;
  std::string reason;
  if (!DocumentBody(answer, "feed", &body, &reason)) return std::string();
  GuardedXmlReader xml(body, "feed");
  if (!ReadRoot(xml, &reason)) return std::string();
  QXmlStreamReader& reader = xml.reader();
  while (xml.Next()) {
    if (!reader.isStartElement()) continue;
    if (Named(reader, "item") || Named(reader, "entry")) {
      xml.SkipElement();
      continue;
    }
    if (IsAtom(reader) && Named(reader, "link") && Attribute(reader, "rel") == "next") {
      const std::string next = TrimAddress(Attribute(reader, "href"));
      if (next.size() <= kMaxReferenceBytes) return next;
    }
  }
  return std::string();
}

}  // namespace vok::services
