#pragma once

#include <gumbo.h>

#include <cstddef>
#include <functional>
#include <string_view>

namespace vok::services {

// How deep the elements of a page nest, estimated from its tags alone: each
// start tag of an element that holds others opens a level, each end tag
// closes one; void elements and those whose next sibling closes them (p, li,
// td, option, ...) open none, and comments and the text of script, style and
// the like are passed over. One pass, no allocation.
std::size_t EstimatedNesting(std::string_view page);

// The deepest nesting HtmlTree parses. Building the tree costs time in
// proportion to the depth for every tag, so a page of 100000 unclosed
// <div> tags (half a megabyte) would take the tokenizer many seconds;
// browsers cap their trees at a few hundred levels, and no page meant to be
// read comes near this.
inline constexpr std::size_t kMaxNesting = 4096;

// The largest page HtmlTree parses. The tree takes some seven times the
// bytes of its page, so a page of the 256 MiB an answer may hold would take
// well over a gigabyte; a page of today is a few hundred kilobytes.
inline constexpr std::size_t kMaxTokenizedBytes = std::size_t{16} << 20;

// A page parsed by gumbo, the HTML5 tokenizer and tree builder of Debian's
// libgumbo: the elements and attributes as a browser builds them, each with
// the place in the page it was read from. The page must stay in place, with
// its bytes unchanged, for as long as the tree is used.
class HtmlTree {
 public:
  explicit HtmlTree(std::string_view page);
  ~HtmlTree();
  HtmlTree(const HtmlTree&) = delete;
  HtmlTree& operator=(const HtmlTree&) = delete;

  // False when the page was not parsed because it is larger than
  // kMaxTokenizedBytes or its tags nest deeper than kMaxNesting; the tree
  // is then empty.
  bool parsed() const { return output_ != nullptr; }
  std::string_view page() const { return page_; }

  // True when piece is a non-empty run of bytes of the page itself (a text
  // the parser made up, such as an implied element's tag, is not).
  bool InPage(const GumboStringPiece& piece) const;
  // Where piece begins in the page; piece must be InPage.
  std::size_t OffsetOf(const GumboStringPiece& piece) const {
    return static_cast<std::size_t>(piece.data - page_.data());
  }

  // Calls visit for every element (templates' contents included) in tree
  // order, each before its children; iterative, so any depth is safe.
  void ForEachElement(const std::function<void(const GumboNode&)>& visit) const;

 private:
  std::string_view page_;
  GumboOutput* output_ = nullptr;
};

// The attribute of element named name (lower case), or null.
const GumboAttribute* FindAttribute(const GumboNode& element, const char* name);

}  // namespace vok::services
