// The addresses of style sheets, found as browsers tokenize a sheet, and
// rewritten without touching the bytes around them.
#include "offline/css_addresses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vok::offline {
namespace {

std::vector<std::string> Addresses(std::string_view css) {
  std::vector<std::string> found;
  for (const CssAddress& address : FindCssAddresses(css))
    found.push_back((address.import ? "@" : "") + address.address);
  return found;
}

TEST(FindCssAddresses, FindsUrlsAndImportsByTheTokenRules) {
  const struct {
    std::string css;
    std::vector<std::string> found;
  } cases[] = {
      {"a{background:url(a.png)}", {"a.png"}},
      {"a{background:URL(  \"b c.png\"  )}", {"b c.png"}},
      {"a{background:url( 'q.png' )}", {"q.png"}},
      {"a{background:url(  sp.png  )}", {"sp.png"}},
      {"@import \"one.css\"; @import url(two.css) screen; @IMPORT 'three.css';",
       {"@one.css", "@two.css", "@three.css"}},
      {"@import /* note */ \"four.css\";", {"@four.css"}},
      {"/* url(no.png) */ b{x:url(yes.png)}", {"yes.png"}},
      {"a{content:\"url(no.png)\"} b{x:url(yes.png)}", {"yes.png"}},
      {"a{x:u\\72l(esc.png)}", {"esc.png"}},
      {"a{x:url(\\28 paren\\29.png)}", {"(paren).png"}},
      {"a{x:url(\"q\\\"uote.png\")}", {"q\"uote.png"}},
      {"a{x:url(\"line\\\ncontinued.png\")}", {"linecontinued.png"}},
      {"a{x:url(bad url.png)} b{y:url(ok.png)}", {"ok.png"}},
      {"a{x:url(bad(paren.png)} b{y:url(ok.png)}", {"ok.png"}},
      {"a{x:10url(no.png)}", {}},
      {"a{x:my-url(no.png)}", {}},
      {"@font-face{src:url(f.woff2) format(\"woff2\"),url(f.ttf)}", {"f.woff2", "f.ttf"}},
      {"a{x:url(cut.png", {"cut.png"}},
      {"a{x:url(\"cut.png", {"cut.png"}},
      {"/* never closed url(x.png)", {}},
      {"a{x:\"string\" url(after.png)}", {"after.png"}},
      {"@import \"a.css\" \"not.css\";", {"@a.css"}},
      {std::string("a{x:url(n\0ul)}", 14), {"n\xEF\xBF\xBDul"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Addresses(c.css), c.found) << c.css;
}

TEST(FindCssAddresses, GivesTheRangeOfEachToken) {
  const std::string css = "a{x:url( p.png );y:url(\"q.png\")} @import 'r.css';";
  const std::vector<CssAddress> found = FindCssAddresses(css);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(css.substr(found[0].begin, found[0].end - found[0].begin), "url( p.png )");
  EXPECT_TRUE(found[0].url_token);
  EXPECT_EQ(css.substr(found[1].begin, found[1].end - found[1].begin), "\"q.png\"");
  EXPECT_FALSE(found[1].url_token);
  EXPECT_EQ(css.substr(found[2].begin, found[2].end - found[2].begin), "'r.css'");
  EXPECT_TRUE(found[2].import);
}

TEST(RewriteCss, ReplacesOnlyTheAddressesAsked) {
  const std::string css =
      "/* a */ @import 'x.css'; b { background: url(y.png) } c { x: url( \"z.png\" ) }";
  const std::string rewritten = RewriteCss(css, [](const CssAddress& found) {
    if (found.address == "z.png") return std::optional<std::string>();
    return std::optional<std::string>("http://h.test/" + found.address);
  });
  EXPECT_EQ(
      rewritten,
      "/* a */ @import \"http://h.test/x.css\"; b { background: url(\"http://h.test/y.png\") }"
      " c { x: url( \"z.png\" ) }");
}

TEST(CssString, EscapesWhatCouldEndTheStringOrTheStyleElement) {
  EXPECT_EQ(CssString("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(CssString("</style>\n"), "\"\\3C /style\\3E \\0A \"");
  // Read back, each is the address again.
  for (const std::string address : {"a\"b\\c", "</style>\n", "plain"}) {
    const std::string css = "x{y:url(" + CssString(address) + ")}";
    const auto found = FindCssAddresses(css);
    ASSERT_EQ(found.size(), 1u) << css;
    EXPECT_EQ(found[0].address, address);
  }
}

}  // namespace
}  // namespace vok::offline
