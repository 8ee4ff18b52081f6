#include "settings/own_service_sections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/service_settings_file.h"
#include "support/doc_examples.h"
#include "support/temp_dir.h"

namespace vok::settings {
namespace {

using services::OwnService;

// Reads a whole services settings file's text and appends the services of
// the user's own it describes to *services.
bool ReadOwnServices(std::string_view text, std::vector<OwnService>* services, std::string* error) {
  NetworkSettings settings;
  if (!ReadServiceSettings(text, "services.ini", &settings, error)) return false;
  services->insert(services->end(), settings.services.own_services.begin(),
                   settings.services.own_services.end());
  return true;
}

TEST(ReadOwnServices, TakesEveryKeyByteForByte) {
  const std::string text =
      "; a comment\r\n"
      "[network]\r\nport=8080\r\n"
      "[service:Meta Search]\r\n"
      "query = http://localhost:8888/search?q={terms}&format=html \r\n"
      "# another comment\r\n"
      "begin=<div id=\"urls\" role=\"main\">\r\n"
      "end=<div id=\"pagination\">\r\n"
      "offset_parameter=pageno\r\nresults_per_page=1\r\nfirst_offset=1\r\n"
      "[resolve]\rhost.test=127.0.0.1\r"
      "[service:Small]\n"
      "query=HTTPS://[::1]/find?x=1,2;3&q={terms}#results\n"
      "own_domain=.Small.Test, cache.test\tarchive.test\n"
      "next_marker=<a class='next' \n";
  std::vector<OwnService> services;
  std::string error;
  ASSERT_TRUE(ReadOwnServices(text, &services, &error)) << error;
  ASSERT_EQ(services.size(), 2u);

  const OwnService& meta = services[0];
  EXPECT_EQ(meta.name, "Meta Search");
  EXPECT_FALSE(meta.tls);
  EXPECT_EQ(meta.host, "localhost");
  EXPECT_EQ(meta.port, 8888);
  EXPECT_EQ(meta.query_path, "/search?q={terms}&format=html");
  EXPECT_EQ(meta.own_domains, std::vector<std::string>{"localhost"});
  EXPECT_EQ(meta.begin_marker, "<div id=\"urls\" role=\"main\">");
  EXPECT_EQ(meta.end_marker, "<div id=\"pagination\">");
  EXPECT_EQ(meta.next_marker, "");
  EXPECT_EQ(meta.offset_parameter, "pageno");
  EXPECT_EQ(meta.results_per_page, 1);
  EXPECT_EQ(meta.first_offset, 1);

  const OwnService& small = services[1];
  EXPECT_TRUE(small.tls);
  EXPECT_EQ(small.host, "::1");
  EXPECT_EQ(small.port, 0);
  EXPECT_EQ(small.query_path, "/find?x=1,2;3&q={terms}");
  EXPECT_EQ(small.own_domains,
            (std::vector<std::string>{"small.test", "cache.test", "archive.test"}));
  EXPECT_EQ(small.next_marker, "<a class='next'");
  EXPECT_EQ(small.offset_parameter, "");
}

TEST(ReadOwnServices, AQueryWithoutAPathAsksForTheRoot) {
  std::vector<OwnService> services;
  std::string error;
  ASSERT_TRUE(
      ReadOwnServices("[lycos]\nhost=x\n[service:A]\nquery=http://a.test?q={terms}\n"
                      "[resolve]\nquery=whatever\n",
                      &services, &error))
      << error;
  ASSERT_EQ(services.size(), 1u);
  EXPECT_EQ(services[0].query_path, "/?q={terms}");
  EXPECT_TRUE(ReadOwnServices("", &services, &error));
  EXPECT_EQ(services.size(), 1u);
}

// The query is read as every address of the program is: a user name and
// password before "@" are dropped (they are never sent), and the host and
// port are what follows them.
TEST(ReadOwnServices, AQueryIsReadAsEveryAddressIs) {
  std::vector<OwnService> services;
  std::string error;
  ASSERT_TRUE(ReadOwnServices("[service:A]\nquery=http://me:secret@A.test:8080/s?q={terms}\n",
                              &services, &error))
      << error;
  ASSERT_EQ(services.size(), 1u);
  EXPECT_EQ(services[0].host, "A.test");
  EXPECT_EQ(services[0].port, 8080);
  EXPECT_EQ(services[0].query_path, "/s?q={terms}");
  EXPECT_EQ(services[0].own_domains, std::vector<std::string>{"a.test"});
}

TEST(ReadOwnServices, RefusesWhatCannotBeRunAndChangesNothing) {
  const std::pair<std::string, std::string> cases[] = {
      {"[service:A]\n", "has no query for [service:A]"},
      {"[service:A]\nquery=\n", "has no query for [service:A]"},
      {"[service:A]\nqurey=http://a.test/?q={terms}\n",
       "unknown key in [service:A]: qurey (line 2)"},
      {"[services]\nquery=http://a.test/?q={terms}\n", "unknown section [services] (line 1)"},
      {"[service:A]\nquery=http://a.test/?q={terms}\n[service:A]\nquery=http://b.test/?{terms}\n",
       "a second service A"},
      {"[service:A]\nquery=http://a.test/?q={terms}\nquery=http://b.test/?q={terms}\n",
       "gives query twice in [service:A] (lines 2 and 3)"},
      {"[service:A]\nquery http://a.test/\n", "a line without \"=\" in [service:A]: query http"},
      {"[service:A]\nquery=ftp://a.test/?q={terms}\n", "service:A/query: ftp://"},
      {"[service:A]\nquery=a.test/?q={terms}\n", "service:A/query"},
      {"[service:A]\nquery=http://a.test/?q=x\n", "holds {terms} or {searchTerms} after its host"},
      {"[service:A]\nquery=http://{terms}.test/\n",
       "holds {terms} or {searchTerms} after its host"},
      {"[service:A]\nquery=http://a.test/#{terms}\n",
       "holds {terms} or {searchTerms} after its host"},
      {"[service:A]\nquery=http://a.test/?q={terms} now\n", "no blanks or control bytes"},
      {"[service:A]\nquery=http://a.test:0/?q={terms}\n", "not a number from 1 to 65535"},
      {"[service:A]\nquery=http://a.test:25/?q={terms}\n", "kept for smtp"},
      {"[service:A]\nquery=http:///?q={terms}\n", "names no host"},
      {"[service:]\nquery=http://a.test/?q={terms}\n", "without a name"},
      {"[service:A\x01]\nquery=http://a.test/?q={terms}\n", "without a name"},
      {"[service:Lycos]\nquery=http://a.test/?q={terms}\n", "a second service Lycos"},
      {"[service:alta vista]\nquery=http://a.test/?q={terms}\n", "a second service alta vista"},
      {"[service:A]\nquery=http://a.test/?q={terms}\n[service:a]\nquery=http://b.test/?{terms}\n",
       "a second service a"},
      {"[service:A]\nquery=http://a.test/?q={terms}\nresults_per_page=10\n",
       "results_per_page: 10 (it goes with offset_parameter, {startIndex} or {count})"},
      {"[service:A]\nquery=http://a.test/?q={terms}\nfirst_offset=1\n", "first_offset"},
      {"[service:A]\nquery=http://a.test/?q={terms}\noffset_parameter=start\n", "results_per_page"},
      {"[service:A]\nquery=http://a.test/?q={terms}\noffset_parameter=start\nresults_per_page=0\n",
       "results_per_page: 0"},
      {"[service:A]\nquery=http://a.test/?q={terms}\noffset_parameter=start\n"
       "results_per_page=+5\n",
       "results_per_page: +5"},
      {"[service:A]\nquery=http://a.test/?q={terms}\noffset_parameter=start\nresults_per_page=10\n"
       "first_offset=one\n",
       "first_offset: one"},
      {"[service:A]\nquery=http://a.test/?q={terms}\noffset_parameter=s&t\nresults_per_page=10\n",
       "offset_parameter: s&t"},
      {"[service:A]\nquery=http://a.test/?q={terms}\nnext_marker=Next\noffset_parameter=s\n"
       "results_per_page=10\n",
       "next_marker already says"},
  };
  for (const auto& [text, reason] : cases) {
    std::vector<OwnService> services(1);
    std::string error;
    EXPECT_FALSE(ReadOwnServices(text, &services, &error)) << text;
    EXPECT_NE(error.find(reason), std::string::npos) << text << "\n" << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(services.size(), 1u) << text;
  }
}

// The file as a whole: the built-in sections through QSettings, the
// services of the user's own beside them, a marker's quotes kept.
TEST(LoadServiceSettings, AddsTheServicesOfTheUsersOwn) {
  testing::TempDir dir;
  const std::string path = dir.File("services.ini");
  testing::WriteFile(path,
                     "[lycos]\nhost=ly.test\n"
                     "[service:Mine]\nquery=http://mine.test/?q={terms}\n"
                     "begin=<ol class=\"results\">\nnext_marker=rel=\"next\", \"x\"\n"
                     "[resolve]\nmine.test=127.0.0.1\n");
  NetworkSettings s;
  std::string error;
  ASSERT_TRUE(LoadServiceSettings(path, &s, &error)) << error;
  EXPECT_EQ(s.services.lycos_host, "ly.test");
  EXPECT_EQ(s.resolve.at("mine.test"), "127.0.0.1");
  ASSERT_EQ(s.services.own_services.size(), 1u);
  EXPECT_EQ(s.services.own_services[0].begin_marker, "<ol class=\"results\">");
  EXPECT_EQ(s.services.own_services[0].next_marker, "rel=\"next\", \"x\"");

  testing::WriteFile(path, "[lycos]\nhost=other.test\n[service:Mine]\nquery=http://mine.test/\n");
  NetworkSettings unchanged = s;
  EXPECT_FALSE(LoadServiceSettings(path, &unchanged, &error));
  EXPECT_EQ(error, "The services settings file \"" + path +
                       "\" has a bad value for service:Mine/query: http://mine.test/ (an address "
                       "that begins with http:// or https:// and holds {terms} or {searchTerms} "
                       "after its host)");
  EXPECT_EQ(unchanged.services.lycos_host, "ly.test");
  EXPECT_EQ(unchanged.services.own_services.size(), 1u);
}

// The README's example for a metasearch instance is a file that loads and
// describes the instance as its comments say.
TEST(LoadServiceSettings, TheReadmesMetasearchExampleLoads) {
  const std::string example = testing::ReadmeIniExample(1);
  ASSERT_NE(example, "") << "no second ini example in the README";
  testing::TempDir dir;
  testing::WriteFile(dir.File("services.ini"), example);

  NetworkSettings s;
  std::string error;
  ASSERT_TRUE(LoadServiceSettings(dir.File("services.ini"), &s, &error)) << error;
  ASSERT_EQ(s.services.own_services.size(), 1u);
  const OwnService& searx = s.services.own_services[0];
  EXPECT_EQ(searx.name, "SearXNG");
  EXPECT_FALSE(searx.tls);
  EXPECT_EQ(searx.host, "localhost");
  EXPECT_EQ(searx.port, 8888);
  EXPECT_EQ(searx.query_path, "/search?q={terms}");
  EXPECT_EQ(searx.own_domains, (std::vector<std::string>{"localhost", "web.archive.org"}));
  EXPECT_EQ(searx.begin_marker, "<div id=\"urls\"");
  EXPECT_EQ(searx.end_marker, "<nav id=\"pagination\"");
  EXPECT_EQ(searx.offset_parameter, "pageno");
  EXPECT_EQ(searx.results_per_page, 1);
  EXPECT_EQ(searx.first_offset, 1);
}

}  // namespace
}  // namespace vok::settings
