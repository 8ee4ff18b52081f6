/*
 * Walks the parsed tree of a page once and reports, as byte ranges of the page's own text, the
 * parts that other code may rewrite or remove. ScanPage hands each element to Scanner::Element,
 * which sorts its attributes and content into the lists of PageScan; Finish then derives the
 * insertion points from what the walk saw, so it has to come last. Nodes the parser made up have
 * no place in the text and yield no range. The set seen_ is shared by attributes and styles and
 * keeps a place in the page from being reported twice.
 */
#include "offline/page_scan.h"

#include <algorithm>
#include <set>

#include "platform/ascii.h"
#include "services/html_attribute.h"

namespace vok::offline {
namespace {

using services::HtmlTree;

using platform::AsciiLower;

// Matches whole words and minds case, so callers pass a list already in lower case: "icon" is
// found in "shortcut icon" but not in "icons".
bool HasToken(std::string_view list, std::string_view token) {
  std::size_t at = 0;
  while (at < list.size()) {
    while (at < list.size() && platform::IsHtmlSpace(list[at])) ++at;
    std::size_t end = at;
    while (end < list.size() && !platform::IsHtmlSpace(list[end])) ++end;
    if (end > at && list.substr(at, end - at) == token) return true;
    at = end;
  }
  return false;
}

// Serves one page: the element count and the first-found positions build up over the walk. The
// tree and the scan must outlive it.
class Scanner {
 public:
  Scanner(const HtmlTree& tree, PageScan* scan) : tree_(tree), scan_(scan) {}

  void Element(const GumboNode& node) {
    const GumboElement& element = node.v.element;
    // Counts every element visited, made-up ones included, so slots with the same number belong to
    // the same element.
    const std::size_t number = elements_++;
    const GumboVector& attributes = element.attributes;
    for (unsigned i = 0; i < attributes.length; ++i) {
      const auto& attribute = *static_cast<const GumboAttribute*>(attributes.data[i]);
      const std::string_view name = attribute.name;
      // Style and script attributes are read before the namespace test below, so those on SVG and
      // MathML elements are found as well.
      if (name == "style") Slot(AddressKind::kStyle, number, &attribute);
      // The length test keeps an attribute named just "on" from counting as an event handler.
      if (name == "integrity" || (name.size() > 2 && name.starts_with("on"))) {
        if (tree_.InPage(attribute.original_name)) {
          const std::size_t begin = tree_.OffsetOf(attribute.original_name);
          std::size_t end = begin + attribute.original_name.length;
          // The range runs from the name to the end of the value, or covers the name alone when
          // there is no value. For onload="x" at 10 the name ends at 16 and the quoted value at
          // 20, giving 10 to 20.
          if (tree_.InPage(attribute.original_value))
            end = tree_.OffsetOf(attribute.original_value) + attribute.original_value.length;
          if (seen_.insert(begin).second) scan_->script_attributes.push_back({begin, end});
        }
      }
    }
    // From here on only HTML elements count, so an SVG "a" or "script" adds no slot for its
    // address.
    if (element.tag_namespace != GUMBO_NAMESPACE_HTML) return;
    const bool in_source = tree_.InPage(element.original_tag);
    switch (element.tag) {
      case GUMBO_TAG_A:
      case GUMBO_TAG_AREA:
        Slot(AddressKind::kNavigation, number, Find(node, "href"));
        break;
      case GUMBO_TAG_IFRAME:
        Slot(AddressKind::kFrame, number, Find(node, "src"));
        break;
      case GUMBO_TAG_FORM:
        Slot(AddressKind::kFormAction, number, Find(node, "action"));
        break;
      case GUMBO_TAG_IMG: {
        // The flag goes on the slot just added, so this must run before the srcset slot is pushed;
        // when Slot adds nothing, back() is not touched.
        if (Slot(AddressKind::kImage, number, Find(node, "src")) &&
            (Find(node, "srcset") != nullptr || InPictureWithSources(node)))
          scan_->attributes.back().superseded = true;
        Slot(AddressKind::kImageSet, number, Find(node, "srcset"));
        const GumboAttribute* lazy = Find(node, "data-src");
        Slot(AddressKind::kLazyImage, number, lazy);
        if (lazy != nullptr && Find(node, "src") == nullptr && in_source) {
          // Just after "<img".
          scan_->src_insertions.emplace_back(number, tree_.OffsetOf(element.original_tag) + 4);
        }
        break;
      }
      case GUMBO_TAG_INPUT:
        Slot(AddressKind::kImage, number, Find(node, "src"));
        break;
      case GUMBO_TAG_SOURCE:
        Slot(AddressKind::kMedia, number, Find(node, "src"));
        Slot(AddressKind::kImageSet, number, Find(node, "srcset"));
        break;
      case GUMBO_TAG_VIDEO:
        Slot(AddressKind::kPoster, number, Find(node, "poster"));
        break;
      case GUMBO_TAG_LINK: {
        const GumboAttribute* rel = Find(node, "rel");
        const std::string rels = rel != nullptr ? AsciiLower(rel->value) : std::string();
        AddressKind kind = AddressKind::kOtherLink;
        // A link that is both stylesheet and icon counts as a stylesheet.
        if (HasToken(rels, "stylesheet")) {
          kind = AddressKind::kStylesheet;
        } else if (HasToken(rels, "icon") || HasToken(rels, "apple-touch-icon")) {
          kind = AddressKind::kIcon;
        }
        Slot(kind, number, Find(node, "href"));
        break;
      }
      case GUMBO_TAG_SCRIPT:
        Slot(AddressKind::kScript, number, Find(node, "src"));
        if (in_source) scan_->scripts.push_back(WholeElement(node));
        break;
      case GUMBO_TAG_BASE: {
        const GumboAttribute* href = Find(node, "href");
        // The first base that has an href decides, even if that href is empty; later ones are
        // still listed for removal.
        if (href != nullptr && !found_base_) {
          found_base_ = true;
          scan_->base_href =
              services::AttributeText(*href, services::ReferencedCharacters::kPercentEncoded);
        }
        if (in_source) scan_->bases.push_back(WholeElement(node));
        break;
      }
      case GUMBO_TAG_META:
        Meta(node, in_source);
        break;
      case GUMBO_TAG_STYLE:
        Style(node);
        break;
      case GUMBO_TAG_HEAD:
        // Zero can stand for "not found", because the end of a real start tag is always above it.
        // A head the parser supplied itself is not in the source and leaves it at zero.
        if (in_source && head_end_ == 0)
          head_end_ = tree_.OffsetOf(element.original_tag) + element.original_tag.length;
        break;
      case GUMBO_TAG_HTML:
        if (in_source && html_end_ == 0)
          html_end_ = tree_.OffsetOf(element.original_tag) + element.original_tag.length;
        break;
      default:
        break;
    }
  }

  // Falls back from the head tag to the html tag to the doctype, so head_start is set for any
  // parsed page.
  void Finish() {
    if (head_end_ != 0) {
      scan_->head_start = head_end_;
    } else if (html_end_ != 0) {
      scan_->head_start = html_end_;
    } else {
      scan_->head_start = AfterDoctype(tree_.page());
    }
    scan_->after_charset = charset_end_ != 0 ? charset_end_ : scan_->head_start;
  }

 private:
  static const GumboAttribute* Find(const GumboNode& node, const char* name) {
    return services::FindAttribute(node, name);
  }

  // For elements newer than gumbo's table of tags (picture), which it
  // gives as unknown with their name as written.
  static bool IsNamed(const GumboElement& element, std::string_view name) {
    if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag) == name;
    GumboStringPiece tag = element.original_tag;
    if (tag.data == nullptr || tag.length == 0) return false;
    // Cuts the copied piece down to the bare name, "picture" from a whole start tag with
    // attributes; the element itself keeps its original text.
    gumbo_tag_from_original_text(&tag);
    return AsciiLower(std::string_view(tag.data, tag.length)) == name;
  }

  // Looks at the direct parent only, and asks for at least one source child that has a srcset.
  static bool InPictureWithSources(const GumboNode& node) {
    const GumboNode* parent = node.parent;
    if (parent == nullptr || parent->type != GUMBO_NODE_ELEMENT ||
        !IsNamed(parent->v.element, "picture"))
      return false;
    const GumboVector& children = parent->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
      const auto* child = static_cast<const GumboNode*>(children.data[i]);
      if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_SOURCE &&
          Find(*child, "srcset") != nullptr)
        return true;
    }
    return false;
  }

  // True when the slot was added.
  bool Slot(AddressKind kind, std::size_t number, const GumboAttribute* attribute) {
    // A missing attribute is accepted here, so callers can pass what Find gave without a test. One
    // with no value bytes in the page has nothing to replace and is passed over too.
    if (attribute == nullptr || !tree_.InPage(attribute->original_value)) return false;
    const std::size_t begin = tree_.OffsetOf(attribute->original_value);
    // A formatting element the parser reopens is a copy with the same
    // attributes: the page holds them once.
    if (!seen_.insert(begin).second) return false;
    AttributeSlot slot;
    slot.kind = kind;
    slot.element = number;
    slot.begin = begin;
    slot.end = begin + attribute->original_value.length;
    // Without a name in the page, the attribute is taken to begin at its value.
    slot.attribute_begin =
        tree_.InPage(attribute->original_name) ? tree_.OffsetOf(attribute->original_name) : begin;
    slot.text = services::AttributeText(
        *attribute, kind == AddressKind::kStyle ? services::ReferencedCharacters::kUtf8
                                                : services::ReferencedCharacters::kPercentEncoded);
    scan_->attributes.push_back(std::move(slot));
    return true;
  }

  // The element from its start tag to the end of its end tag, or of its
  // content when it has none.
  Removal WholeElement(const GumboNode& node) const {
    const GumboElement& element = node.v.element;
    Removal removal;
    // The start tag's offset is taken without a test, so callers first make sure the tag is in the
    // page.
    removal.begin = tree_.OffsetOf(element.original_tag);
    removal.end = removal.begin + element.original_tag.length;
    for (unsigned i = 0; i < element.children.length; ++i) {
      const auto* child = static_cast<const GumboNode*>(element.children.data[i]);
      // v.text is the valid union member only for the text-like kinds of node, so the others are
      // ruled out before it is read.
      if (child->type != GUMBO_NODE_ELEMENT && child->type != GUMBO_NODE_TEMPLATE &&
          child->type != GUMBO_NODE_DOCUMENT && tree_.InPage(child->v.text.original_text)) {
        removal.end = std::max(removal.end, tree_.OffsetOf(child->v.text.original_text) +
                                                child->v.text.original_text.length);
      }
    }
    if (tree_.InPage(element.original_end_tag)) {
      // For a script element at 5 holding "x", the start tag ends at 13, the text at 14 and the
      // end tag at 23, so the range is 5 to 23.
      removal.end = std::max(
          removal.end, tree_.OffsetOf(element.original_end_tag) + element.original_end_tag.length);
    }
    return removal;
  }

  void Meta(const GumboNode& node, bool in_source) {
    const GumboAttribute* equiv = Find(node, "http-equiv");
    const std::string kind = equiv != nullptr ? AsciiLower(equiv->value) : std::string();
    if (kind == "refresh" && in_source) scan_->refreshes.push_back(WholeElement(node));
    bool declares = false;
    if (const GumboAttribute* charset = Find(node, "charset"); charset != nullptr) {
      // A charset attribute settles it alone; an http-equiv meta counts only when its content
      // mentions a charset.
      declares = true;
    } else if (kind == "content-type") {
      const GumboAttribute* content = Find(node, "content");
      declares =
          content != nullptr && AsciiLower(content->value).find("charset") != std::string::npos;
    }
    if (!declares || !in_source) return;
    const std::size_t at = tree_.OffsetOf(node.v.element.original_tag);
    // The declaration that stands first in the source wins, in whatever order the walk meets them.
    if (at < scan_->charset_declared_at) {
      scan_->charset_declared_at = at;
      const GumboNode* parent = node.parent;
      scan_->charset_in_head = parent != nullptr && parent->type == GUMBO_NODE_ELEMENT &&
                               parent->v.element.tag == GUMBO_TAG_HEAD;
      // When the earliest declaration is outside the head this goes back to zero, even if an
      // earlier visit had set it, and Finish then uses head_start for after_charset.
      charset_end_ = scan_->charset_in_head ? at + node.v.element.original_tag.length : 0;
    }
  }

  void Style(const GumboNode& node) {
    const GumboElement& element = node.v.element;
    StyleSlot slot;
    bool any = false;
    for (unsigned i = 0; i < element.children.length; ++i) {
      const auto* child = static_cast<const GumboNode*>(element.children.data[i]);
      if ((child->type != GUMBO_NODE_TEXT && child->type != GUMBO_NODE_WHITESPACE) ||
          !tree_.InPage(child->v.text.original_text))
        continue;
      const std::size_t begin = tree_.OffsetOf(child->v.text.original_text);
      const std::size_t end = begin + child->v.text.original_text.length;
      // Widens one range over all text children. The old bounds are read only once any is set, so
      // the first child supplies both.
      slot.begin = any ? std::min(slot.begin, begin) : begin;
      slot.end = any ? std::max(slot.end, end) : end;
      any = true;
    }
    // A style element without text has no range and adds no slot.
    if (any && seen_.insert(slot.begin).second) scan_->styles.push_back(slot);
  }

  const HtmlTree& tree_;
  PageScan* scan_;
  std::size_t elements_ = 0;
  std::set<std::size_t> seen_;
  bool found_base_ = false;
  std::size_t head_end_ = 0;
  std::size_t html_end_ = 0;
  std::size_t charset_end_ = 0;
};

}  // namespace

// Gives the offset just past the doctype, 15 for a page that starts with "<!DOCTYPE html>", and
// zero when there is none or it is never closed. A byte order mark and leading blanks may come
// before it.
std::size_t AfterDoctype(std::string_view page) {
  std::size_t at = 0;
  if (page.starts_with("\xEF\xBB\xBF")) at = 3;
  while (at < page.size() && static_cast<unsigned char>(page[at]) <= 0x20) ++at;
  // at cannot pass the page's size, so substr does not throw even for an empty page.
  if (AsciiLower(page.substr(at, 9)) != "<!doctype") return 0;
  const std::size_t close = page.find('>', at);
  return close == std::string_view::npos ? 0 : close + 1;
}

PageScan ScanPage(std::string_view page) {
  PageScan scan;
  const HtmlTree tree(page);
  // Only parsed tells a page that could not be read from one with nothing to report.
  if (!tree.parsed()) return scan;
  scan.parsed = true;
  Scanner scanner(tree, &scan);
  tree.ForEachElement([&](const GumboNode& node) { scanner.Element(node); });
  scanner.Finish();
  // Slots are added in the order Element asks for them, so an img with srcset written before src
  // has them reversed. Sorting has to wait for the walk to end, since Element relies on back()
  // being the newest slot.
  std::sort(scan.attributes.begin(), scan.attributes.end(),
            [](const AttributeSlot& a, const AttributeSlot& b) { return a.begin < b.begin; });
  return scan;
}

}  // namespace vok::offline
