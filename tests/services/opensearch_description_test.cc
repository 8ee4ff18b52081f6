// A search description made into a section of the services file.
#include "services/opensearch_description.h"

#include <gtest/gtest.h>

#include <string>

namespace vok::services {
namespace {

// Wraps the given elements in a complete description with the ShortName Example, which is why the
// expected sections start with [service:Example]. A test of a missing or odd name has to write its
// own root element.
std::string Description(const std::string& inside) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<OpenSearchDescription xmlns=\"http://a9.com/-/spec/opensearch/1.1/\">\n"
         "<ShortName>Example</ShortName>\n" +
         inside + "</OpenSearchDescription>\n";
}

// Kept as a plain pointer, so it must be made a std::string before a literal can be joined to it
// with +.
constexpr const char* kHtmlUrl =
    "<Url type=\"text/html\" template=\"https://s.test/?q={searchTerms}\"/>\n";

// The whole section is compared, notes and order of keys included, so a changed wording or a moved
// line in the importer shows up here.
TEST(ImportOpenSearch, TakesTheBestResultAddress) {
  struct Case {
    const char* what;
    std::string description;
    std::string section;
  };
  // In the first row &amp; is decoded to & and the question mark of an optional field goes, so
  // {startIndex?} is written {startIndex}. An optional field without a value leaves its parameter
  // empty, as in g=, and adds a note. Atom's Param is joined to the query as one more parameter,
  // and {inputEncoding} is filled in at once with UTF-8. The notes follow the order in which types
  // are considered, not that of the file: image/png stands last in the description but first in
  // the section.
  const Case cases[] = {
      {"RSS before HTML and JSON; suggestions and self are no results",
       Description(std::string(kHtmlUrl) +
                   "<Url type=\"application/x-suggestions+json\" rel=\"suggestions\" "
                   "template=\"https://s.test/ac?q={searchTerms}\"/>\n"
                   "<Url type=\"application/json\" template=\"https://s.test/j?q={searchTerms}\"/>"
                   "<Url type=\"application/rss+xml\" template=\"https://s.test/rss?q="
                   "{searchTerms}&amp;start={startIndex?}&amp;n={count?}\" indexOffset=\"0\"/>"),
       "[service:Example]\nformat=rss\n"
       "query=https://s.test/rss?q={searchTerms}&start={startIndex}&n={count}\n"
       "results_per_page=10\nindex_offset=0\n"},
      {"Atom by page, with its Params and its encodings",
       Description("<Url type=\"application/atom+xml\" template=\"http://s.test:8080/a?"
                   "ie={inputEncoding}&amp;p={startPage}\" pageOffset=\"0\">"
                   "<Param name=\"q\" value=\"{searchTerms}\"/></Url>"),
       "[service:Example]\nformat=atom\n"
       "query=http://s.test:8080/a?ie=UTF-8&p={startPage}&q={searchTerms}\npage_offset=0\n"},
      {"HTML alone, with a note on markers and an empty optional field",
       Description("<Url type=\"text/html\" template=\"https://s.test/?q={searchTerms}&amp;"
                   "g={geo:box?}\"/>"),
       "[service:Example]\n; The optional field {geo:box?} is left empty.\n"
       "; Its results are HTML pages: every link of a page is taken; begin and end narrow them "
       "to the list of results.\nformat=html\nquery=https://s.test/?q={searchTerms}&g=\n"},
      {"a POST address and one with a field of its own are passed over",
       Description("<Url type=\"application/rss+xml\" method=\"post\" "
                   "template=\"https://s.test/p?q={searchTerms}\"/>"
                   "<Url type=\"application/atom+xml\" "
                   "template=\"https://s.test/a?q={searchTerms}&amp;k={key}\"/>"
                   "<Url type=\"application/json\" template=\"https://s.test/j?q={searchTerms}\"/>"
                   "<Url type=\"image/png\" template=\"https://s.test/i?q={searchTerms}\"/>"),
       "[service:Example]\n"
       "; The address of type \"image/png\" is of no format a service reads.\n"
       "; The address of type \"application/rss+xml\" is passed over: it is asked for with "
       "post, and only GET is sent.\n"
       "; The address of type \"application/atom+xml\" is passed over: it needs the field {key}, "
       "which has no value here.\nformat=json\nquery=https://s.test/j?q={searchTerms}\n"},
      {"a paging field inside the path",
       Description("<Url type=\"application/rss+xml\" "
                   "template=\"https://s.test/rss/{startPage}?q={searchTerms}\"/>"),
       "[service:Example]\n; The field {startPage} is not the whole value of a parameter of the "
       "query: only its first page is asked for.\nformat=rss\n"
       "query=https://s.test/rss/{startPage}?q={searchTerms}\npage_offset=1\n"},
  };
  for (const Case& c : cases) {
    // A fresh result and reason for each row keep the text of one import from hiding a failure in
    // the next.
    ImportedService imported;
    std::string reason;
    EXPECT_TRUE(ImportOpenSearch(c.description, &imported, &reason)) << c.what << ": " << reason;
    // Holds for each row because all of them are built with Description.
    EXPECT_EQ(imported.name, "Example");
    EXPECT_EQ(imported.section, c.section) << c.what;
  }
}

// An import gives both a service ready for use and the text of its section. The first test checks
// the text; this one checks that the fields hold the same values.
TEST(ImportOpenSearch, TheServiceSaysWhatTheSectionSays) {
  ImportedService imported;
  std::string reason;
  // Capitals, a user name, a port and two different offsets are put in one address so that each
  // field has something distinct to get wrong. The assertion stops the test on failure, as the
  // fields would mean nothing then.
  ASSERT_TRUE(ImportOpenSearch(
      Description("<Url type=\"application/atom+xml\" template=\"HTTPS://u@S.test:8443/a?"
                  "q={searchTerms}&amp;i={startIndex}&amp;p={startPage}\" indexOffset=\"0\" "
                  "pageOffset=\"2\"/>"),
      &imported, &reason))
      << reason;
  const OwnService& service = imported.service;
  EXPECT_EQ(service.name, "Example");
  EXPECT_EQ(service.format, ServiceFormat::kAtom);
  EXPECT_TRUE(service.tls);
  // The host is lowered and stands without the user name and the port.
  EXPECT_EQ(service.host, "s.test");
  EXPECT_EQ(service.port, 8443);
  // The fields stay in braces here; they are filled in only when a query is made.
  EXPECT_EQ(service.query_path, "/a?q={searchTerms}&i={startIndex}&p={startPage}");
  // The service's own host is its only own domain.
  EXPECT_EQ(service.own_domains, std::vector<std::string>{"s.test"});
  // The description names no count, so this is the same 10 that the first test finds written as
  // results_per_page.
  EXPECT_EQ(service.results_per_page, 10);
  // The offsets are given as 0 and 2, so swapping the two attributes or losing one would be
  // noticed.
  EXPECT_EQ(service.index_offset, 0);
  EXPECT_EQ(service.page_offset, 2);
  // In the section only the scheme is lowered; the user name and the capital S of the host stay as
  // the description wrote them.
  EXPECT_NE(imported.section.find("\nquery=https://u@S.test:8443/a?"), std::string::npos);
}

// The address is read as the services file reads the section made of it:
// an IPv6 host in brackets, its port after them.
TEST(ImportOpenSearch, ReadsTheAddressAsTheServicesFileDoes) {
  ImportedService imported;
  std::string reason;
  ASSERT_TRUE(ImportOpenSearch(
      Description("<Url type=\"text/html\" template=\"http://[::1]:8888/s?q={searchTerms}\"/>"),
      &imported, &reason))
      << reason;
  // The brackets are taken off, and the colons inside them are not mistaken for the start of a
  // port.
  EXPECT_EQ(imported.service.host, "::1");
  EXPECT_EQ(imported.service.port, 8888);
  EXPECT_EQ(imported.service.query_path, "/s?q={searchTerms}");
}

TEST(ImportOpenSearch, RefusesWhatIsNoUsableDescription) {
  // Each pair holds a description and the start of the reason it must give. When the one result
  // address offered is passed over, the reason is worded as the note in a section would be, so the
  // user learns why and not merely that nothing was found. Any declared entity is enough for a
  // refusal, whether it is used or not. Ports are judged too: 0 is no port, and 25 is refused as
  // kept for smtp.
  const std::pair<std::string, std::string> cases[] = {
      {"<html/>", "The file is no search description: its root element is <html>"},
      {"", "The description is empty"},
      {"<OpenSearchDescription><ShortName>x</ShortName>", "The description ends before"},
      {"<?xml version=\"1.0\"?><!DOCTYPE o [<!ENTITY a \"b\">]><OpenSearchDescription/>",
       "The description declares entities"},
      {Description(""), "The description offers no result address a service reads"},
      {"<OpenSearchDescription>" + std::string(kHtmlUrl) + "</OpenSearchDescription>",
       "The description has no ShortName"},
      {Description("<Url type=\"text/html\" template=\"ftp://s.test/?q={searchTerms}\"/>"),
       "The address of type \"text/html\" is passed over: its address "
       "\"ftp://s.test/?q={searchTerms}\" is no http:// or https:// address"},
      {Description("<Url type=\"text/html\" template=\"https://s.test/\"/>"),
       "The address of type \"text/html\" is passed over: its address has no {searchTerms}"},
      {Description("<Url type=\"text/html\" template=\"https://s.test:0/?q={searchTerms}\"/>"),
       "The address of type \"text/html\" is passed over: its address "
       "\"https://s.test:0/?q={searchTerms}\" cannot be asked: The port \"0\""},
      {Description("<Url type=\"text/html\" template=\"http://s.test:25/?q={searchTerms}\"/>"),
       "The address of type \"text/html\" is passed over: its address "
       "\"http://s.test:25/?q={searchTerms}\" cannot be asked: Port 25 is kept for smtp"},
  };
  for (const auto& [description, prefix] : cases) {
    ImportedService imported;
    std::string reason;
    EXPECT_FALSE(ImportOpenSearch(description, &imported, &reason)) << description;
    // Only the beginning is compared, which leaves the rest of a message free to change. A reason
    // shorter than the expected start fails, since substr then returns it whole.
    EXPECT_EQ(reason.substr(0, prefix.size()), prefix) << reason;
  }
}

// The name is used for both the header and the service, so both must hold the cleaned form. The
// closing bracket would end the header early and is dropped, while the opening one may stay. The
// blank and the tab from &#9; become one blank, and the outer blanks are cut: the result is "My
// [search x".
TEST(ImportOpenSearch, ANameASectionHeaderCannotHoldIsCleaned) {
  ImportedService imported;
  std::string reason;
  ASSERT_TRUE(ImportOpenSearch("<OpenSearchDescription><ShortName> My [search] &#9;x </ShortName>" +
                                   std::string(kHtmlUrl) + "</OpenSearchDescription>",
                               &imported, &reason));
  EXPECT_EQ(imported.name, "My [search x");
  // Looks at the first line alone, where the only closing bracket is now the header's own.
  EXPECT_EQ(imported.section.substr(0, imported.section.find('\n')), "[service:My [search x]");
}

}  // namespace
}  // namespace vok::services
