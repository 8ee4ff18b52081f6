// The fields of a query address of a service of the user's own, and the
// row each format makes: its first request, its reader and its next page.
#include "services/query_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/database_table.h"
#include "services/own_service_row.h"

namespace vok::services {
namespace {

TEST(ExpandQueryTemplate, FillsTheFieldsAndSaysWhichParametersStep) {
  struct Case {
    std::string query;
    std::string row_path;
    std::vector<SteppedParameter> stepped;
  };
  const QueryPaging paging{20, 0, 1};
  const Case cases[] = {
      {"/s?q={terms}", "/s?q={term}", {}},
      {"/s?q={searchTerms}&x={searchTerms?}", "/s?q={term}&x={term}", {}},
      {"/s?q={searchTerms}&start={startIndex}&num={count}",
       "/s?q={term}&start=0&num=20",
       {{"start", 0, 20}}},
      {"/s?q={searchTerms?}&p={startPage?}&n={count?}#top",
       "/s?q={term}&p=1&n=20#top",
       {{"p", 1, 1}}},
      {"/s?p={startPage}&i={startIndex}&q={terms}",
       "/s?p=1&i=0&q={term}",
       {{"p", 1, 1}, {"i", 0, 20}}},
      {"/s?q={terms?}&{lang}&{counter}&{term}",
       "/s?q=%7Bterms?}&%7Blang}&%7Bcounter}&%7Bterm}",
       {}},
  };
  for (const Case& c : cases) {
    ExpandedQuery expanded;
    std::string reason;
    EXPECT_TRUE(ExpandQueryTemplate(c.query, paging, &expanded, &reason)) << c.query;
    EXPECT_EQ(expanded.row_path, c.row_path) << c.query;
    EXPECT_EQ(expanded.stepped, c.stepped) << c.query;
  }
}

TEST(ExpandQueryTemplate, APagingFieldMustBeAWholeParameterValue) {
  for (const std::string query : {"/page/{startPage}?q={terms}", "/s?q={terms}&p=x{startPage}",
                                  "/s?q={terms}&p={startPage}x", "/s?{startIndex}&q={terms}"}) {
    ExpandedQuery expanded;
    std::string reason;
    EXPECT_FALSE(ExpandQueryTemplate(query, QueryPaging{}, &expanded, &reason)) << query;
    EXPECT_NE(reason.find("is not the whole value of a parameter of the query"), std::string::npos)
        << reason;
    EXPECT_NE(expanded.row_path.find("{term}"), std::string::npos) << query;
  }
}

TEST(FieldsOf, EverySpellingOfEachField) {
  struct Case {
    const char* query;
    bool terms, start_index, start_page, count;
  };
  const Case cases[] = {
      {"/s?q={terms}", true, false, false, false},
      {"/s?q={searchTerms}&i={startIndex}", true, true, false, false},
      {"/s?q={searchTerms?}&p={startPage?}&n={count?}", true, false, true, true},
      {"/s?q={term}&n={count}", false, false, false, true},
      {"/s?q={terms?}&i={startindex}&p={startPage", false, false, false, false},
  };
  for (const Case& c : cases) {
    const NamedFields named = FieldsOf(c.query);
    EXPECT_EQ(named.terms, c.terms) << c.query;
    EXPECT_EQ(named.start_index, c.start_index) << c.query;
    EXPECT_EQ(named.start_page, c.start_page) << c.query;
    EXPECT_EQ(named.count, c.count) << c.query;
  }
}

OwnService Service(ServiceFormat format, const std::string& query) {
  OwnService service;
  service.name = "S";
  service.host = "search.test";
  service.format = format;
  service.query_path = query;
  service.own_domains = {"search.test"};
  return service;
}

std::string Answer(const std::string& body) { return "HTTP/1.0 200 OK\r\n\r\n" + body; }

TEST(MakeOwnServiceRow, EachFormatReadsItsPagesAndFindsItsNextPage) {
  const std::string atom_next = Answer(
      "<feed xmlns=\"http://www.w3.org/2005/Atom\"><link rel=\"next\" href=\"/f?page=2\"/>"
      "<entry><link href=\"https://a.test/\"/></entry></feed>");
  struct Case {
    const char* what;
    OwnService service;
    std::string page;
    std::string first;
    LinkList links;
    std::string next;
  };
  OwnService offset = Service(ServiceFormat::kRss, "/f?q={terms}");
  offset.offset_parameter = "s";
  offset.results_per_page = 5;
  OwnService indexed = Service(ServiceFormat::kAtom, "/f?q={searchTerms}&i={startIndex}&n={count}");
  indexed.index_offset = 0;
  indexed.results_per_page = 3;
  const Case cases[] = {
      {"HTML by markers",
       Service(ServiceFormat::kHtml, "/h?q={terms}"),
       Answer("<a href=\"https://a.test/\">"),
       "/h?q=vok",
       {"https://a.test/"},
       ""},
      {"HTML by a paging field",
       Service(ServiceFormat::kHtml, "/h?q={terms}&p={startPage}"),
       Answer(""),
       "/h?q=vok&p=1",
       {},
       "/h?q=vok&p=2"},
      {"Atom by the feed's next link",
       Service(ServiceFormat::kAtom, "/f?q={searchTerms}"),
       atom_next,
       "/f?q=vok",
       {"https://a.test/"},
       "/f?page=2"},
      {"a feed by its paging fields first",
       indexed,
       atom_next,
       "/f?q=vok&i=0&n=3",
       {"https://a.test/"},
       "/f?q=vok&i=3&n=3"},
      {"RSS by the offset parameter",
       offset,
       Answer("<rss><channel><item><link>https://b.test/</link></item></channel></rss>"),
       "/f?q=vok",
       {"https://b.test/"},
       "/f?q=vok&s=5"},
      {"JSON by pageno from 1",
       Service(ServiceFormat::kJson, "/j?q={terms}&format=json"),
       Answer("{\"results\":[{\"url\":\"https://c.test/\"}]}"),
       "/j?q=vok&format=json",
       {"https://c.test/"},
       "/j?q=vok&format=json&pageno=2"},
  };
  for (const Case& c : cases) {
    const DatabaseEntry row = MakeOwnServiceRow(c.service);
    const std::string first = GetFirstQueryPath(row, "vok", 0);
    EXPECT_EQ(first, c.first) << c.what;
    LinkList links;
    ASSERT_TRUE(row.extract_links) << c.what;
    EXPECT_TRUE(row.extract_links(c.page, &links)) << c.what;
    EXPECT_EQ(links, c.links) << c.what;
    EXPECT_EQ(GetNextReference(row, c.page, 0, "vok", first), c.next) << c.what;
  }
}

TEST(MakeOwnServiceRow, AFeedOrJsonRowSaysWhyItRefusesAPage) {
  const std::pair<ServiceFormat, std::string> cases[] = {
      {ServiceFormat::kHtml, ""},
      {ServiceFormat::kRss, "The answer is no RSS or Atom feed: its root element is <html>"},
      {ServiceFormat::kAtom, "The answer is no RSS or Atom feed: its root element is <html>"},
      {ServiceFormat::kJson, "The answer is no JSON document"},
  };
  for (const auto& [format, prefix] : cases) {
    const DatabaseEntry row = MakeOwnServiceRow(Service(format, "/s?q={terms}"));
    EXPECT_EQ(static_cast<bool>(row.read_links), !prefix.empty());
    if (!row.read_links) continue;
    LinkList links;
    std::string reason;
    EXPECT_FALSE(row.read_links(Answer("<html></html>"), &links, &reason));
    EXPECT_EQ(reason.substr(0, prefix.size()), prefix);
  }
}

}  // namespace
}  // namespace vok::services
