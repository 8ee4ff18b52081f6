#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "services/html_tree.h"

namespace vok::offline {

// What an address of a page is for, by the element and attribute it stands in.
enum class AddressKind {
  kNavigation,  // a href, area href
  kFrame,       // iframe src
  kFormAction,  // form action
  kImage,       // img src, input src
  kLazyImage,   // img data-src, which a page's script moves into src
  kImageSet,    // img srcset, source srcset: candidates with descriptors
  kPoster,      // video poster
  kMedia,       // source src
  kStylesheet,  // link href with rel "stylesheet"
  kIcon,        // link href with rel "icon" (or "shortcut icon", "apple-touch-icon")
  kOtherLink,   // link href of any other rel
  kScript,      // script src
  kStyle,       // a style attribute: a declaration list
  kBase,        // base href
};

// One attribute of the page that holds addresses.
struct AttributeSlot {
  AddressKind kind = AddressKind::kNavigation;
  std::size_t element = 0;          // which element, numbered in tree order
  std::size_t begin = 0;            // the value's first byte in the page, its quote included
  std::size_t end = 0;              // one past the value's last byte, its quote included
  std::size_t attribute_begin = 0;  // the attribute's name
  std::string text;                 // the value as a browser reads it (AttributeText)
  // An img src that a browser does not load: the img has a srcset, or
  // stands in a picture with a source that has one.
  bool superseded = false;
};

// A style element's sheet, as the page's bytes hold it.
struct StyleSlot {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// A run of the page to remove in a copy that never reaches the network.
struct Removal {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Everything of a page an offline copy rewrites, each in page order, read
// from gumbo's tree of the page.
struct PageScan {
  bool parsed = false;  // false when the tokenizer did not read the page (HtmlTree)
  std::vector<AttributeSlot> attributes;
  std::vector<StyleSlot> styles;
  std::vector<Removal> bases;              // base elements
  std::vector<Removal> scripts;            // script elements with their content and end tag
  std::vector<Removal> refreshes;          // meta http-equiv="refresh"
  std::vector<Removal> script_attributes;  // integrity and on... attributes
  // img elements with data-src but no src: where " src=..." goes (just
  // after the tag name), by element number.
  std::vector<std::pair<std::size_t, std::size_t>> src_insertions;
  std::string base_href;  // the first base element's href, as read; empty for none
  // Where a meta element that must come first goes: just after the head
  // start tag, else the html start tag, else a doctype, else 0.
  std::size_t head_start = 0;
  // One past the end of the first meta element that declares a charset, if
  // it stands in the head; else head_start.
  std::size_t after_charset = 0;
  // The first meta element that declares a charset (charset=, or
  // http-equiv content-type with a charset in its content): where it begins,
  // and whether it stands in head. npos when there is none.
  std::size_t charset_declared_at = std::string_view::npos;
  bool charset_in_head = false;
};

PageScan ScanPage(std::string_view page);

// Where a doctype at the start of the page (after a byte order mark and
// blanks) ends, or 0 when the page starts with none.
std::size_t AfterDoctype(std::string_view page);

}  // namespace vok::offline
