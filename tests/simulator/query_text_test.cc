/*
 * Pins down the text handling between a request line and a search: RequestPath cuts out the path,
 * QueryParameter finds a value in it, still encoded, DecodeQueryValue decodes it, and
 * ParseSearchTerm splits a term into words and fault requests. EscapeForReference goes the other
 * way, for terms put back into a link.
 */
#include "simulator/query_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vok::simulator {
namespace {

// A percent sign without two hex digits after it stays as it is, as in 100% and %zz%4.
TEST(SimulatorQueryText, DecodesWhatTheClientEncodes) {
  const std::pair<std::string, std::string> cases[] = {
      {"a%2Bb+%22c+d%22", "a+b \"c d\""},
      {"++x+", "  x "},
      {"%e9t%E9", "\xe9t\xe9"},
      {"100%", "100%"},
      {"%zz%4", "%zz%4"},
      {"", ""},
  };
  for (const auto& [encoded, decoded] : cases) {
    EXPECT_EQ(DecodeQueryValue(encoded), decoded) << encoded;
  }
}

TEST(SimulatorQueryText, FindsParametersOfTheQueryPart) {
  const std::string path = "/cgi-bin/pursuit?query=a+b&matchmode=and&first=&q=x";
  EXPECT_EQ(QueryParameter(path, "query"), "a+b");
  EXPECT_EQ(QueryParameter(path, "matchmode"), "and");
  EXPECT_EQ(QueryParameter(path, "first"), "");
  EXPECT_EQ(QueryParameter(path, "q"), "x");
  // Names match whole, so match is not found in matchmode. An absent name gives nullopt, while
  // first= above gives an empty value.
  EXPECT_EQ(QueryParameter(path, "match"), std::nullopt);
  EXPECT_EQ(QueryParameter("/query=a", "query"), std::nullopt);
}

TEST(SimulatorQueryText, RequestPathIsBetweenFirstAndLastBlank) {
  EXPECT_EQ(RequestPath("GET /a b HTTP/1.0"), "/a b");
  EXPECT_EQ(RequestPath("GET /x HTTP/1.0"), "/x");
  // The first and last blank are the same one here, so no path lies between them.
  EXPECT_EQ(RequestPath("GET /x"), std::nullopt);
  EXPECT_EQ(RequestPath("POST /x HTTP/1.0"), std::nullopt);
}

TEST(SimulatorQueryText, ReferenceEscapingLeavesEncodedTermsAlone) {
  const std::pair<std::string, std::string> cases[] = {
      {"a%2Bb+%22c+d%22", "a%2Bb+%22c+d%22"},
      {"a\"b<c>", "a%22b%3Cc%3E"},
      {"50%", "50%25"},
      {"t\xe9 \r\n", "t%E9%20%0D%0A"},
  };
  for (const auto& [raw, escaped] : cases) EXPECT_EQ(EscapeForReference(raw), escaped) << raw;
}

TEST(SimulatorQueryText, SearchTermGivesWordsAndFaultRequests) {
  const SearchRequest plain = ParseSearchTerm("Offline \"reading room\" caf\xe9-au-lait");
  EXPECT_EQ(plain.words,
            (std::vector<std::string>{"offline", "reading", "room", "caf\xe9", "au", "lait"}));
  EXPECT_FALSE(plain.list_faults);
  EXPECT_EQ(plain.answer_fault, FaultMode::kNone);

  // fault-nosuch names no mode, so it falls apart at the hyphen into two search words.
  const SearchRequest faults = ParseSearchTerm("FAULTS apple fault-endless-header fault-nosuch");
  EXPECT_TRUE(faults.list_faults);
  EXPECT_EQ(faults.answer_fault, FaultMode::kEndlessHeader);
  EXPECT_EQ(faults.words, (std::vector<std::string>{"apple", "fault", "nosuch"}));
}

}  // namespace
}  // namespace vok::simulator
