#include "services/html_tree.h"

#include <array>
#include <vector>

#include "platform/ascii.h"

namespace vok::services {
namespace {

using platform::AsciiLower;

using platform::IsAsciiLetter;

// Elements that never hold others, and those that the next of their kind
// (or their parent's end) closes without an end tag, as pages write them.
constexpr std::array<std::string_view, 32> kOpenNoLevel = {
    "area",  "base", "br",     "col",    "embed",    "hr",       "img",     "input",
    "link",  "meta", "param",  "source", "track",    "wbr",      "p",       "li",
    "dt",    "dd",   "option", "tr",     "td",       "th",       "thead",   "tbody",
    "tfoot", "rb",   "rt",     "rp",     "optgroup", "colgroup", "caption", "frame"};

// Elements whose content is text up to their end tag.
constexpr std::array<std::string_view, 8> kRawText = {"script", "style",  "textarea", "title",
                                                      "xmp",    "iframe", "noembed",  "plaintext"};

template <std::size_t N>
bool Among(std::string_view name, const std::array<std::string_view, N>& names) {
  for (const std::string_view n : names) {
    if (n == name) return true;
  }
  return false;
}

constexpr std::size_t kLongestName = 16;

}  // namespace

std::size_t EstimatedNesting(std::string_view page) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  std::size_t at = 0;
  while ((at = page.find('<', at)) != std::string_view::npos) {
    ++at;
    if (page.substr(at, 3) == "!--") {
      const std::size_t end = page.find("-->", at + 3);
      if (end == std::string_view::npos) break;
      at = end + 3;
      continue;
    }
    const bool closing = at < page.size() && page[at] == '/';
    if (closing) ++at;
    if (at >= page.size() || !IsAsciiLetter(page[at])) continue;
    char name_bytes[kLongestName];
    std::size_t length = 0;
    while (at < page.size() && platform::IsAsciiLetterOrDigit(page[at])) {
      if (length < kLongestName) name_bytes[length] = AsciiLower(page[at]);
      ++length;
      ++at;
    }
    const std::string_view name(name_bytes, length < kLongestName ? length : 0);
    if (closing) {
      if (!Among(name, kOpenNoLevel) && depth > 0) --depth;
      continue;
    }
    if (Among(name, kRawText)) {
      // The content runs to "</name"; a page that never closes it ends there.
      std::size_t end = at;
      bool found = false;
      while ((end = page.find("</", end)) != std::string_view::npos) {
        std::size_t i = 0;
        while (i < name.size() && end + 2 + i < page.size() &&
               AsciiLower(page[end + 2 + i]) == name[i])
          ++i;
        if (i == name.size()) {
          found = true;
          break;
        }
        end += 2;
      }
      if (!found) break;
      at = end + 2 + name.size();
      continue;
    }
    if (Among(name, kOpenNoLevel)) continue;
    if (++depth > deepest) deepest = depth;
  }
  return deepest;
}

HtmlTree::HtmlTree(std::string_view page) : page_(page) {
  if (page.size() > kMaxTokenizedBytes || EstimatedNesting(page) > kMaxNesting) return;
  GumboOptions options = kGumboDefaultOptions;
  // The parser keeps a copy of the open elements with every error it
  // records, which costs memory in the square of the depth: none is read.
  options.max_errors = 0;
  output_ = gumbo_parse_with_options(&options, page.empty() ? "" : page.data(), page.size());
}

HtmlTree::~HtmlTree() {
  if (output_ != nullptr) gumbo_destroy_output(&kGumboDefaultOptions, output_);
}

bool HtmlTree::InPage(const GumboStringPiece& piece) const {
  if (piece.data == nullptr || piece.length == 0 || page_.empty()) return false;
  return piece.data >= page_.data() && piece.data + piece.length <= page_.data() + page_.size();
}

void HtmlTree::ForEachElement(const std::function<void(const GumboNode&)>& visit) const {
  if (output_ == nullptr) return;
  std::vector<const GumboNode*> stack = {output_->document};
  while (!stack.empty()) {
    const GumboNode* node = stack.back();
    stack.pop_back();
    const GumboVector* children = nullptr;
    if (node->type == GUMBO_NODE_DOCUMENT) {
      children = &node->v.document.children;
    } else if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
      visit(*node);
      children = &node->v.element.children;
    }
    if (children == nullptr) continue;
    for (unsigned i = children->length; i > 0; --i)
      stack.push_back(static_cast<const GumboNode*>(children->data[i - 1]));
  }
}

const GumboAttribute* FindAttribute(const GumboNode& element, const char* name) {
  return gumbo_get_attribute(&element.v.element.attributes, name);
}

}  // namespace vok::services
