// A page whose character set only its header named gets a declaration of
// its own, so that the stored file reads as the server meant it.
#include "offline/charset_meta.h"

#include <gtest/gtest.h>

#include <string>

namespace vok::offline {
namespace {

TEST(CharsetOfContentType, TakesTheLabelOfTheParameter) {
  const std::pair<const char*, const char*> cases[] = {
      {"text/html; charset=ISO-8859-2", "ISO-8859-2"},
      {"text/html;charset=\"KOI8-R\"", "KOI8-R"},
      {"text/html; CHARSET = Shift_JIS ; x=y", "Shift_JIS"},
      {"text/html", ""},
      {"text/html; charset=", ""},
      {"text/html; charset=\"><script>", ""},
      {"text/html; charset=utf-8\"", ""},
  };
  for (const auto& [header, charset] : cases) EXPECT_EQ(CharsetOfContentType(header), charset);
}

TEST(WithCharsetMeta, DeclaresTheHeadersCharsetInPagesOfEachSet) {
  // A few words in each set, as the server sent them.
  const struct {
    const char* charset;
    std::string text;
  } cases[] = {
      {"windows-1252", "caf\xE9 \x80 \x93quoted\x94"}, {"ISO-8859-2", "\xA3\xF3\x64\xBC"},
      {"KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4"},          {"Shift_JIS", "\x93\xFA\x96\x7B\x8C\xEA"},
      {"EUC-KR", "\xC7\xD1\xB1\xB9\xBE\xEE"},
  };
  for (const auto& c : cases) {
    const std::string page =
        "<!DOCTYPE html><html><head><title>" + c.text + "</title></head><body>" + c.text;
    const std::string meta = std::string("<meta charset=\"") + c.charset + "\">";
    const std::string expected = "<!DOCTYPE html><html><head>" + meta + "<title>" + c.text +
                                 "</title></head><body>" + c.text;
    EXPECT_EQ(WithCharsetMeta(page, c.charset), expected) << c.charset;
    // Once declared, nothing more is added.
    EXPECT_EQ(WithCharsetMeta(expected, c.charset), expected) << c.charset;
  }
}

TEST(WithCharsetMeta, PlacesItWhereBrowsersLookAndLeavesDeclaredPages) {
  const struct {
    std::string page;
    std::string expected;
  } cases[] = {
      {"<p>no head", "<meta charset=\"KOI8-R\"><p>no head"},
      {"<!doctype html><p>x", "<!doctype html><meta charset=\"KOI8-R\"><p>x"},
      {"<html lang=ru><body>x", "<html lang=ru><meta charset=\"KOI8-R\"><body>x"},
      // A head start tag far down: the declaration goes where a browser
      // finds it before it parses.
      {"<!doctype html><!--" + std::string(1100, 'c') + "--><head>",
       "<!doctype html><meta charset=\"KOI8-R\"><!--" + std::string(1100, 'c') + "--><head>"},
      {"<meta charset=utf-8><p>x", "<meta charset=utf-8><p>x"},
      {"<head><meta http-equiv=Content-Type content=\"text/html; charset=cp1251\"></head>",
       "<head><meta http-equiv=Content-Type content=\"text/html; charset=cp1251\"></head>"},
      // Far down in the head is where the parser acts on it.
      {"<head><!--" + std::string(1100, 'c') + "--><meta charset=utf-8></head>",
       "<head><!--" + std::string(1100, 'c') + "--><meta charset=utf-8></head>"},
      // Far down in the body counts for nothing.
      {"<body>" + std::string(1100, 'c') + "<meta charset=utf-8>",
       "<meta charset=\"KOI8-R\"><body>" + std::string(1100, 'c') + "<meta charset=utf-8>"},
      {"\xEF\xBB\xBF<p>bom", "\xEF\xBB\xBF<p>bom"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithCharsetMeta(c.page, "KOI8-R"), c.expected) << c.page;
  EXPECT_EQ(WithCharsetMeta("<p>x", ""), "<p>x");
}

}  // namespace
}  // namespace vok::offline
