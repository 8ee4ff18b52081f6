// Services of the user's own that publish their results as feeds or as a
// metasearch instance's JSON, run over the real socket against the
// simulator's web service on loopback: every format gives the links the HTML
// page gives, over several result pages; the search descriptions the
// simulator serves run as they are imported; and a feed that is hostile or
// too large fails with its reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/page_counter.h"
#include "program/program_core.h"
#include "run/run_controller.h"
#include "running_simulator.h"
#include "services/opensearch_description.h"
#include "simulator/request_router.h"
#include "simulator/web_formats.h"
#include "support/fake_clock.h"
#include "support/fake_run_view.h"
#include "support/loopback_server.h"
#include "support/recording_log.h"
#include "support/temp_dir.h"

namespace vok::testing {
namespace {

using Lines = std::vector<std::string>;
using services::OwnService;
using services::ServiceFormat;
using simulator::testing::RunningSimulator;

// Service() queries this host and lists it among the service's own domains, and Network() maps it
// to loopback; the three uses have to agree. Names under .test are reserved and have no public
// address.
constexpr const char* kWebHost = "search.vok.test";
// Links() strips this prefix by its length, 20 characters, so it must match the log's text
// exactly, blanks included; otherwise no link is found.
constexpr const char* kIndent = "    Connecting with ";

OwnService Service(ServiceFormat format, const std::string& query) {
  OwnService service;
  service.name = "Feed";
  service.host = kWebHost;
  service.format = format;
  service.query_path = query;
  service.own_domains = {kWebHost};
  return service;
}

// A run of one service of the user's own, every host on 127.0.0.1.
struct FeedRun {
  // The whole run takes place in the constructor: the core is built from the network settings, the
  // form is filled in, then the search runs. A finished FeedRun is only read, which is why the
  // tests hold it as const.
  FeedRun(int port, const OwnService& service, std::size_t max_answer_bytes = 1 << 20)
      : core(Network(port, service, max_answer_bytes)) {
    view.fields = FakeRunView::SearchFields();
    view.fields.search_text = "apple";
    view.fields.page_dir_text = dir.path();
    // Taken from the service itself, so an imported service can be run without the test knowing
    // what name the import gave it.
    view.fields.database_name = service.name;
    view.fields.database_timeout_text = "10";
    view.fields.page_timeout_text = "10";
    // Above the seven links expected, so that this limit does not cut the list short.
    view.fields.max_links = 20;
    controller.RunSearch();
  }

  static settings::NetworkSettings Network(int port, const OwnService& service,
                                           std::size_t max_answer_bytes) {
    settings::NetworkSettings network;
    network.port = port;
    network.max_answer_bytes = max_answer_bytes;
    // The result pages and the pages they link to are both on the one local server, so both names
    // need an entry.
    network.resolve = {{kWebHost, "127.0.0.1"}, {"pages.vok.test", "127.0.0.1"}};
    network.services.own_services = {service};
    return network;
  }

  // The links the run went for, in order.
  Lines Links() const {
    Lines links;
    for (const std::string& line : log.lines()) {
      if (line.starts_with(kIndent)) links.push_back(line.substr(std::string(kIndent).size()));
    }
    return links;
  }

  bool Logged(const std::string& line) const {
    // Compares whole lines, so an indented message must be given with its leading blanks.
    return std::find(log.lines().begin(), log.lines().end(), line) != log.lines().end();
  }

  TempDir dir;
  RecordingLog log;
  program::ProgramCore core;
  FakeRunView view;
  output::PageCounter page_counter;
  FakeClock clock;
  // Declared last because its initialiser uses the members above, and members are built in the
  // order of their declaration.
  run::RunController controller{run::RunEnvironment{
      core.transport, log, view, core.table, page_counter, clock, core.events,
      platform::PathStyle::kPosix, platform::PathContext{dir.path(), dir.path()}}};
};

Lines AppleLinks() {
  Lines links;
  for (int n = 1; n <= 7; ++n)
    links.push_back("http://pages.vok.test/apple" + std::to_string(n) + ".htm");
  return links;
}

// The result pages a simulator was asked for.
std::size_t ResultPageRequests(const RunningSimulator& sim) {
  std::size_t pages = 0;
  // The comparison adds 1 or 0. Fetches of the linked pages ask for other paths and are not
  // counted.
  for (const std::string& line : sim.request_lines()) pages += line.starts_with("GET /search?");
  return pages;
}

TEST(FeedServices, EveryFormatGivesTheLinksOfTheHtmlPagesOverThreeResultPages) {
  simulator::SimulatorOptions options;
  // Three results to a page split the seven links into 3, 3 and 1, which makes three result pages.
  options.page_sizes.fill(3);
  OwnService html = Service(ServiceFormat::kHtml, "/search?q={terms}");
  // The markers confine the links to the result list, so this case needs no filter for the page's
  // other links, unlike the imported HTML service in the next test.
  html.begin_marker = "<ol id=\"results\"";
  html.end_marker = "</ol>";
  html.next_marker = "rel=\"next\"";
  OwnService rss = Service(ServiceFormat::kRss,
                           "/search?q={searchTerms}&format=rss&start={startIndex}&count={count}");
  // Must equal the simulator's page size: with the first index at 0, the start index goes 0, 3, 6.
  // A larger step would skip results and a smaller one would repeat them.
  rss.results_per_page = 3;
  rss.index_offset = 0;
  const struct {
    const char* what;
    OwnService service;
  } cases[] = {
      {"HTML between markers", html},
      {"RSS stepped by its start index", rss},
      {"Atom by the feed's next link",
       Service(ServiceFormat::kAtom, "/search?q={searchTerms}&format=atom&count=3")},
      {"JSON by its page number", Service(ServiceFormat::kJson, "/search?q={terms}&format=json")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new simulator for each case, so that the requests counted below belong to this run alone.
    RunningSimulator sim(simulator::testing::FruitPages(), options);
    ASSERT_TRUE(sim.ok());
    const FeedRun run(sim.port(), c.service);
    EXPECT_EQ(run.Links(), AppleLinks());
    // A lower bound: a run that asks for one page more to find the end also passes.
    EXPECT_GE(ResultPageRequests(sim), 3u) << ::testing::PrintToString(sim.request_lines());
    EXPECT_TRUE(run.Logged("Query finished")) << ::testing::PrintToString(run.log.lines());
  }
}

TEST(FeedServices, TheSimulatorsDescriptionsRunAsTheyAreImported) {
  const std::pair<simulator::WebFormat, ServiceFormat> cases[] = {
      {simulator::WebFormat::kHtml, ServiceFormat::kHtml},
      {simulator::WebFormat::kRss, ServiceFormat::kRss},
      {simulator::WebFormat::kAtom, ServiceFormat::kAtom},
      {simulator::WebFormat::kJson, ServiceFormat::kJson},
  };
  for (const auto& [served, format] : cases) {
    SCOPED_TRACE(std::string(simulator::WebFormatName(served)));
    RunningSimulator sim;
    ASSERT_TRUE(sim.ok());
    services::ImportedService imported;
    std::string reason;
    // The description is built for kWebHost, the name that FeedRun resolves to loopback.
    ASSERT_TRUE(services::ImportOpenSearch(simulator::BuildDescription(served, kWebHost), &imported,
                                           &reason))
        << reason;
    EXPECT_EQ(imported.service.format, format);
    const FeedRun run(sim.port(), imported.service);
    Lines links = run.Links();
    // An HTML page links more than its results: the rest are the page's own.
    if (format == ServiceFormat::kHtml) {
      std::erase_if(links, [](const std::string& l) { return !l.starts_with("http://pages."); });
    }
    EXPECT_EQ(links, AppleLinks()) << imported.section;
  }
}

// A feed of many entities, each ten of the one before: a billion laughs.
std::string Laughs() {
  std::string dtd = "<!DOCTYPE rss [<!ENTITY l0 \"ha\">";
  // Nine levels of ten: l1 stands for 10 copies of l0, l2 for 100, and l9 for 1,000,000,000 copies
  // of "ha", from a feed of under a kilobyte.
  for (int n = 1; n < 10; ++n) {
    dtd += "<!ENTITY l" + std::to_string(n) + " \"";
    for (int i = 0; i < 10; ++i) dtd += "&l" + std::to_string(n - 1) + ";";
    dtd += "\">";
  }
  return dtd +
         "]><rss><channel><item><link>http://pages.vok.test/&l9;</link></item></channel></rss>";
}

TEST(FeedServices, AHostileOrOversizedFeedFailsWithItsReason) {
  const Lines laughs_reason = {
      "Failed to get links: The feed declares entities, which are not "
      "expanded (line 1)"};
  LoopbackServer server([](const std::string&) {
    return Reply::Answer("HTTP/1.0 200 OK\r\nContent-Type: application/rss+xml\r\n\r\n" + Laughs());
  });
  ASSERT_TRUE(server.Listening());
  // The feed is far below the default answer bound of 1 << 20 bytes, so it is refused for its
  // entities and not for its size.
  const FeedRun laughs(server.port(), Service(ServiceFormat::kRss, "/search?q={terms}"));
  EXPECT_TRUE(laughs.Logged(laughs_reason[0])) << ::testing::PrintToString(laughs.log.lines());
  EXPECT_TRUE(laughs.Logged("Too many errors"));
  EXPECT_TRUE(laughs.Links().empty());

  RunningSimulator sim;
  ASSERT_TRUE(sim.ok());
  // The same Atom query gives links under the default bound; here the 1000 bytes are passed before
  // the answer is complete, and no link is taken from the part received.
  const FeedRun large(sim.port(), Service(ServiceFormat::kAtom, "/search?q={terms}&format=atom"),
                      1000);
  EXPECT_TRUE(large.Logged("Failed to get links: Answer larger than 1000 bytes"))
      << ::testing::PrintToString(large.log.lines());
  EXPECT_TRUE(large.Links().empty());
}

}  // namespace
}  // namespace vok::testing
