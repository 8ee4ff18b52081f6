#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vok::offline {

// One address in a style sheet, found by the tokenizing rules browsers
// follow (comments, strings with their escapes, url() in both its forms,
// escaped names such as "u\72l(").
struct CssAddress {
  std::size_t begin = 0;  // the first byte of the token that holds it
  std::size_t end = 0;    // one past its last byte
  std::string address;    // escapes decoded; blanks around an unquoted url() cut
  // True for a url token, url(x) or url(  x  ), whose range covers the
  // whole of it; false for a string, quoted in url("x") or after @import,
  // whose range covers the string and its quotes.
  bool url_token = false;
  bool import = false;  // the address of an @import rule
};

// Every address of css, in order: each url(), quoted or not, and the string
// that directly follows "@import" (comments and blanks between allowed). A
// sheet cut short (an unclosed comment, string or url) ends where it ends.
std::vector<CssAddress> FindCssAddresses(std::string_view css);

// address as a CSS string in double quotes, safe in any place of a sheet
// and inside an HTML style element: '"' and '\' escaped with a backslash,
// control bytes, '<' and '>' as hex escapes ("\3c ").
std::string CssString(std::string_view address);

// css with each address for which replace gives a text rewritten to that
// text (a url token as url("..."), a string as "...", both by CssString);
// every other byte stays as it was.
std::string RewriteCss(std::string_view css,
                       const std::function<std::optional<std::string>(const CssAddress&)>& replace);
// The same over the addresses FindCssAddresses(css) gave.
std::string RewriteCss(std::string_view css, const std::vector<CssAddress>& found,
                       const std::function<std::optional<std::string>(const CssAddress&)>& replace);

}  // namespace vok::offline
