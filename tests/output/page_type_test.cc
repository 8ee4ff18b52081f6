/*
 * Checks, with tables of header values, how a Content-Type is split into a type and a charset, and
 * how it decides whether an answer counts as HTML and which file ending it gets. Each table runs
 * through one loop whose checks print the header value and go on after a failure, so one bad row
 * does not hide the next. No row depends on another.
 */
#include "output/page_type.h"

#include <gtest/gtest.h>

#include <string>

namespace vok::output {
namespace {

// Type and charset come out in lower case, and the first charset of a type wins. Quotes hide
// separators: the comma in a="1,2" splits nothing, and the charset inside name="x;charset=bad" is
// not read.
TEST(PageType, ReadsTheTypeAndCharsetAsBrowsersDo) {
  const struct {
    std::string content_type;
    std::string essence;
    // Empty both when no charset is given and when its value cannot be used, as with the unquoted
    // "a b".
    std::string charset;
  } cases[] = {
      {"text/html", "text/html", ""},
      {"Text/HTML; Charset=ISO-8859-1", "text/html", "iso-8859-1"},
      {"  application/pdf  ", "application/pdf", ""},
      {"text/plain;charset=\"utf-8\"", "text/plain", "utf-8"},
      {"text/plain; format=flowed; charset=\"a\\\"b\"", "text/plain", "a\"b"},
      {"text/plain; charset=utf-8; charset=latin1", "text/plain", "utf-8"},
      {"text/plain; charset=", "text/plain", ""},
      {"text/plain; charset=a b", "text/plain", ""},
      {"text/plain; name=\"x;charset=bad\"", "text/plain", ""},
      // Several lines joined: the last type counts, */* never does.
      {"text/plain, image/png", "image/png", ""},
      {"image/png; charset=x, */*", "image/png", "x"},
      {"text/plain; a=\"1,2\", junk", "text/plain", ""},
      // No type at all.
      {"", "", ""},
      {"html", "", ""},
      {"text/", "", ""},
      {"/html", "", ""},
      {"text/ html", "", ""},
      {"text/html/x", "", ""},
      {"te xt/html", "", ""},
      {"*/*", "", ""},
  };
  for (const auto& [content_type, essence, charset] : cases) {
    const MediaType type = ParseContentType(content_type);
    EXPECT_EQ(type.essence, essence) << content_type;
    EXPECT_EQ(type.charset, charset) << content_type;
    EXPECT_EQ(CharsetOfType(content_type), charset) << content_type;
  }
}

TEST(PageType, StoresHtmlAndAnswersWithoutATypeAsPages) {
  const struct {
    std::string content_type;
    bool html;
    // Without the leading dot, though it may hold one inside, as tar.gz does.
    std::string extension;
  } cases[] = {
      {"", true, "htm"},
      {"text/html; charset=utf-8", true, "htm"},
      {"TEXT/HTML", true, "htm"},
      {"application/xhtml+xml", true, "htm"},
      {"not a type", true, "htm"},
      {"application/pdf", false, "pdf"},
      {"text/plain; charset=us-ascii", false, "txt"},
      {"IMAGE/PNG", false, "png"},
      {"image/jpeg", false, "jpg"},
      {"application/json", false, "json"},
      // Aliases take their type's suffix.
      {"text/xml", false, "xml"},
      {"application/x-gzip", false, "gz"},
      {"application/x-compressed-tar", false, "tar.gz"},
      // Types without a suffix of their own, and types Qt does not know.
      {"application/octet-stream", false, "bin"},
      {"application/x-no-such-type", false, "bin"},
      {"x/y", false, "bin"},
  };
  // A value that does not parse, like "not a type", counts as HTML, while a well-formed but
  // unknown one, like x/y, becomes bin.
  for (const auto& [content_type, html, extension] : cases) {
    EXPECT_EQ(IsHtmlType(content_type), html) << content_type;
    EXPECT_EQ(ExtensionForType(content_type), extension) << content_type;
  }
}

}  // namespace
}  // namespace vok::output
