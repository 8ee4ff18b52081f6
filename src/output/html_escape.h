#pragma once

#include <string>
#include <string_view>

namespace vok::output {

// Where a text goes in the markup Vok writes: between tags, or inside an
// attribute value delimited by double or by single quotes.
enum class HtmlPlace { kText, kDoubleQuotedAttribute, kSingleQuotedAttribute };

// The text as it must stand in place so that a browser shows (or, in an
// attribute, resolves) exactly text, and nothing in it can open or close a
// tag or an attribute. Every writer of the program's HTML (the index, the
// bad-links file, the link back of a page, the offline copy's rewritten
// attributes) puts an address through this:
// - "<" becomes "&lt;" and ">" "&gt;" everywhere;
// - the quote that delimits the attribute becomes "&quot;" or "&#39;";
// - "&" becomes "&amp;" where a browser would read it as the start of a
//   character reference: before "#", before letters and digits that end
//   in ";", and before a name browsers take without its ";" ("&copy",
//   "&lt", "&notify" read as "&not" and "ify"). Any other "&", the one of
//   an ordinary query ("?q=1&r=2"), stays as it is, so the files keep the
//   bytes of ordinary links that readers of them already rely on.
// Every other byte, eight-bit ones and NUL included, is kept.
std::string EscapeHtml(std::string_view text, HtmlPlace place);

}  // namespace vok::output
