// A search service of the user's own, described in a services settings file,
// run over several result pages from vok-cli and from the window against the
// simulator's web service on loopback. The file leads every host to the
// simulator, so nothing is resolved and nothing leaves the machine.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <string>
#include <vector>

#include "config/configuration_file.h"
#include "program/network_options.h"
#include "running_simulator.h"
#include "support/cli_process.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"
#include "window/configuration_binding.h"
#include "window/window_rig.h"

namespace vok::testing {
namespace {

using Lines = std::vector<std::string>;
using simulator::testing::RunningSimulator;

constexpr const char* kName = "Vok Web";

// Both ways a user can say how the web service's next page is found.
constexpr const char* kByMarker = "next_marker=rel=\"next\"\n";
constexpr const char* kByOffset = "offset_parameter=start\nresults_per_page=3\n";

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

simulator::SimulatorOptions ThreePerPage() {
  simulator::SimulatorOptions options;
  options.page_sizes.fill(3);
  return options;
}

// The three result pages of "apple" and the seven pages they list, in the
// order the simulator was asked for them. Paged by an offset, the service
// is asked once more, for the empty page that ends the run.
Lines AppleRequests(const char* paging = kByMarker) {
  Lines lines;
  for (const char* start : {"", "&start=3", "&start=6"}) {
    lines.push_back("GET /search?q=apple" + std::string(start) + " HTTP/1.0");
    const int first = start[0] == '\0' ? 1 : (start[7] - '0') + 1;
    for (int n = first; n < first + 3 && n <= 7; ++n)
      lines.push_back("GET /apple" + std::to_string(n) + ".htm HTTP/1.0");
  }
  if (paging == kByOffset) lines.push_back("GET /search?q=apple&start=9 HTTP/1.0");
  return lines;
}

// The index entries of the seven apple pages, numbered from 0, as links
// that begin with pages.
std::string AppleIndexEntries(const std::string& pages = "http://pages.vok.test") {
  std::string entries;
  for (int n = 1; n <= 7; ++n) {
    entries += "<A HREF=\"prefix" + std::to_string(n - 1) + ".htm\">" + pages + "/apple" +
               std::to_string(n) + ".htm</A><BR>\r\n";
  }
  return entries;
}

class OwnServiceTest : public ::testing::Test {
 protected:
  // The services file: the web service of the simulator as a service of the
  // user's own, reached on the simulator's port.
  std::string WriteServices(const std::string& paging) const {
    WriteFile(services_,
              "[network]\nport=" + std::to_string(sim_.port()) + "\n\n[service:" + kName +
                  "]\nquery=http://search.vok.test/search?q={terms}\n"
                  "; the list of results alone: not the header's and footer's links\n"
                  "begin=<ol id=\"results\"\nend=</ol>\n" +
                  paging + "\n[resolve]\nsearch.vok.test=127.0.0.1\npages.vok.test=127.0.0.1\n");
    return services_;
  }

  std::string Out(const std::string& name) const { return out_dir_ + "/" + name; }

  RunningSimulator sim_{simulator::testing::FruitPages(), ThreePerPage()};
  TempDir home_;
  const std::string out_dir_ = home_.File("out");
  const std::string services_ = home_.File("services.ini");
};

TEST_F(OwnServiceTest, VokCliRunsItOverEveryResultPageEitherWayOfPaging) {
  ASSERT_TRUE(sim_.ok());
  for (const char* paging : {kByMarker, kByOffset}) {
    TempDir out;
    const std::size_t before = sim_.request_lines().size();
    CliProcess cli({"--services", WriteServices(paging), "-o", out.path(), "-q", "-n", "50", "-d",
                    "vok WEB", "apple"},
                   home_.path());
    ASSERT_TRUE(cli.WaitForExit());
    EXPECT_EQ(cli.exit_code(), 0) << cli.err();
    EXPECT_EQ(cli.err(), "");

    const Lines sent(sim_.request_lines().begin() + static_cast<std::ptrdiff_t>(before),
                     sim_.request_lines().end());
    EXPECT_EQ(sent, AppleRequests(paging)) << paging;
    const Lines log = cli.Lines();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[1], "Connecting with search.vok.test");
    EXPECT_EQ(Lines(log.end() - 3, log.end()),
              (Lines{"", "Query finished", "Output is in " + out.File("fetched.htm")}));
    const std::string index = ReadFile(out.File("fetched.htm"));
    EXPECT_NE(index.find("# Database name was : Vok Web<br>"), std::string::npos) << index;
    EXPECT_NE(index.find(AppleIndexEntries() + "<BR><BR>\r\n"), std::string::npos) << index;
    EXPECT_NE(ReadFile(out.File("prefix6.htm")).find("number 7."), std::string::npos);
  }
}

TEST_F(OwnServiceTest, VokCliNamesTheServicesItKnowsAndTheFilesFaults) {
  ASSERT_TRUE(sim_.ok());
  WriteServices(kByMarker);
  CliProcess unknown({"--services", services_, "-d", "Vok", "apple"}, home_.path());
  ASSERT_TRUE(unknown.WaitForExit());
  EXPECT_EQ(unknown.exit_code(), 2);
  EXPECT_EQ(FirstLine(unknown.err()),
            "vok-cli: unknown database \"Vok\"; one of \"Alta Vista\", \"Deja News\", "
            "\"Infoseek\", \"Lycos\", \"Webcrawler\", \"Vok Web\"");

  WriteFile(services_, "[service:Broken]\nquery=http://search.vok.test/search\n");
  CliProcess broken({"--services", services_, "apple"}, home_.path());
  ASSERT_TRUE(broken.WaitForExit());
  EXPECT_EQ(broken.exit_code(), 2);
  EXPECT_EQ(FirstLine(broken.err()),
            "vok-cli: The services settings file \"" + services_ +
                "\" has a bad value for service:Broken/query: "
                "http://search.vok.test/search (an address that begins "
                "with http:// or https:// and holds {terms} or {searchTerms} after its "
                "host)");
  EXPECT_TRUE(sim_.request_lines().empty());
}

// The configuration file keeps the service by its place in the selector's
// list: the user's own come after the five, at 5 and on.
TEST_F(OwnServiceTest, AConfigurationFileSelectsItByItsPlaceAfterTheFive) {
  ASSERT_TRUE(sim_.ok());
  WriteServices(kByMarker);
  config::ConfigurationRecord record = config::DefaultConfigurationRecord();
  record.service_position = 5;
  record.search_text = "banana";
  record.page_dir_text = out_dir_;
  WriteFile(home_.File("vok.ini"), config::FormatConfiguration(record));

  CliProcess cli({"--services", services_, "--config", home_.File("vok.ini"), "-q"}, home_.path());
  ASSERT_TRUE(cli.WaitForExit());
  EXPECT_EQ(cli.exit_code(), 0) << cli.err();
  ASSERT_FALSE(sim_.request_lines().empty());
  EXPECT_EQ(sim_.request_lines().front(), "GET /search?q=banana HTTP/1.0");

  // Without the service there is no sixth place: the line is refused and
  // the default service stays.
  WriteFile(services_, "[network]\nport=" + std::to_string(sim_.port()) +
                           "\n[altavista]\nhost=127.0.0.1\nown_domain=altavista.vok.test\n"
                           "[resolve]\npages.vok.test=127.0.0.1\n");
  const std::size_t before = sim_.request_lines().size();
  CliProcess without({"--services", services_, "--config", home_.File("vok.ini"), "-q", "-n", "1"},
                     home_.path());
  ASSERT_TRUE(without.WaitForExit());
  EXPECT_EQ(without.exit_code(), 0) << without.err();
  ASSERT_GT(sim_.request_lines().size(), before);
  EXPECT_EQ(sim_.request_lines()[before].rfind("GET /cgi-bin/query?", 0), 0u)
      << sim_.request_lines()[before];
}

class OwnServiceWindowTest : public OwnServiceTest {
 protected:
  settings::NetworkSettings Network(const std::string& paging) const {
    settings::NetworkSettings network;
    program::NetworkOptions options;
    options.services_path = WriteServices(paging);
    std::string error;
    EXPECT_TRUE(program::LoadNetworkSettings(options, &network, &error)) << error;
    return network;
  }
};

TEST_F(OwnServiceWindowTest, TheWindowListsItAfterTheFiveAndRunsItOverEveryResultPage) {
  ASSERT_TRUE(sim_.ok());
  WindowRig rig(Network(kByMarker));
  auto* list = rig.Find<QComboBox>("DBComboBox");
  ASSERT_NE(list, nullptr);
  Lines names;
  for (int i = 0; i < list->count(); ++i) names.push_back(list->itemText(i).toStdString());
  EXPECT_EQ(names, (Lines{"Alta Vista", "Deja News", "Infoseek", "Lycos", "Webcrawler", kName}));
  EXPECT_EQ(list->currentIndex(), 0);

  rig.window->SetDatabasePosition(5);
  rig.window->SetFieldText("SearchTextBox", "apple");
  rig.window->SetFieldText("PageDirBox", out_dir_);
  rig.window->SetMaxLinksIndex(1);                             // 50 links
  QTest::mouseClick(rig.Find("StartButton"), Qt::LeftButton);  // returns when the run is over

  EXPECT_EQ(sim_.request_lines(), AppleRequests());
  const std::string log = rig.LogText();
  EXPECT_NE(log.find("\r\nConnecting with search.vok.test\r\nConnected\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("\r\nQuery finished\r\nOutput is in "), std::string::npos) << log;
  EXPECT_EQ(rig.window->FieldText("LinksFollowedBox"), "7");
  EXPECT_EQ(rig.window->FieldText("PagesFetchedBox"), "7");
  EXPECT_NE(ReadFile(Out("fetched.htm")).find(AppleIndexEntries()), std::string::npos);
}

// A name is bytes like every text of the run: one that is not UTF-8 (a
// Latin-1 file) comes back from the list as the run's database, byte for
// byte.
TEST_F(OwnServiceWindowTest, ANameOfAnyBytesIsTheRunsDatabase) {
  ASSERT_TRUE(sim_.ok());
  settings::NetworkSettings network = Network(kByMarker);
  ASSERT_EQ(network.services.own_services.size(), 1u);
  network.services.own_services[0].name = "Caf\xE9";
  WindowRig rig(network);
  rig.window->SetDatabasePosition(5);
  rig.window->SetFieldText("SearchTextBox", "banana");
  rig.window->SetFieldText("PageDirBox", out_dir_);
  QTest::mouseClick(rig.Find("StartButton"), Qt::LeftButton);
  EXPECT_NE(ReadFile(Out("fetched.htm")).find("# Database name was : Caf\xE9<br>"),
            std::string::npos);
  ASSERT_FALSE(sim_.request_lines().empty());
  EXPECT_EQ(sim_.request_lines().front(), "GET /search?q=banana HTTP/1.0");
}

TEST_F(OwnServiceWindowTest, TheSavedPlaceSelectsItAgain) {
  ASSERT_TRUE(sim_.ok());
  const config::ConfigurationFiles files{home_.File("vok.ini"), {}};
  {
    WindowRig rig(Network(kByOffset));
    rig.window->SetDatabasePosition(5);
    SaveWindowConfiguration(*rig.window, files, rig.dialogs);
  }
  const std::string saved = ReadFile(files.named_file);
  std::size_t line_5 = 0;
  for (int line = 1; line < 5; ++line) line_5 = saved.find("\r\n", line_5) + 2;
  EXPECT_EQ(saved.substr(line_5, 5), " 5 \r\n");
  WindowRig again(Network(kByOffset));
  LoadWindowConfiguration(*again.window, files);
  EXPECT_EQ(again.Find<QComboBox>("DBComboBox")->currentText().toStdString(), kName);

  // With the five alone the place names nothing, and the selection stays.
  WindowRig five;
  LoadWindowConfiguration(*five.window, files);
  EXPECT_EQ(five.Find<QComboBox>("DBComboBox")->currentText().toStdString(), "Alta Vista");
}

// The web service over TLS, as script/demo web shows it: an https:// query,
// result pages that link https:// pages on the simulator's TLS port, and the
// tests' own authority trusted through the services file.
class OwnServiceTlsTest : public ::testing::Test {
 protected:
  OwnServiceTlsTest() {
    if (!Certificates().ok()) return;
    sim_ = std::make_unique<RunningSimulator>(simulator::testing::FruitPages(), ThreePerPage(),
                                              Certificates().Server());
    if (sim_->ok()) sim_->server().SetWebLinks(Pages());
  }

  static const TestCertificates& Certificates() { return TestCertificates::Get(); }
  bool ok() const { return sim_ && sim_->ok(); }
  std::string Port() const { return std::to_string(sim_->port()); }
  std::string Pages() const { return "https://pages.vok.test:" + Port(); }

  settings::NetworkSettings Network() const {
    WriteFile(services_, "[network]\nca_file=" + Certificates().ca_file() + "\n[service:" + kName +
                             "]\nquery=https://search.vok.test:" + Port() +
                             "/search?q={terms}\nbegin=<ol id=\"results\"\nend=</ol>\n" +
                             kByMarker +
                             "[resolve]\nsearch.vok.test=127.0.0.1\npages.vok.test=127.0.0.1\n");
    settings::NetworkSettings network;
    program::NetworkOptions options;
    options.services_path = services_;
    std::string error;
    EXPECT_TRUE(program::LoadNetworkSettings(options, &network, &error)) << error;
    return network;
  }

  std::unique_ptr<RunningSimulator> sim_;
  TempDir home_;
  const std::string out_dir_ = home_.File("out");
  const std::string services_ = home_.File("services.ini");
};

TEST_F(OwnServiceTlsTest, VokCliRunsItOverEveryResultPage) {
  ASSERT_TRUE(Certificates().ok()) << Certificates().error();
  ASSERT_TRUE(ok());
  Network();
  CliProcess cli({"--services", services_, "-o", out_dir_, "-q", "-n", "50", "-d", kName, "apple"},
                 home_.path());
  ASSERT_TRUE(cli.WaitForExit());
  EXPECT_EQ(cli.exit_code(), 0) << cli.err() << cli.out();
  EXPECT_EQ(sim_->request_lines(), AppleRequests());
  const std::string index = ReadFile(out_dir_ + "/fetched.htm");
  EXPECT_NE(index.find(AppleIndexEntries(Pages()) + "<BR><BR>\r\n"), std::string::npos) << index;
  EXPECT_NE(ReadFile(out_dir_ + "/prefix6.htm").find("number 7."), std::string::npos);
}

TEST_F(OwnServiceTlsTest, TheWindowRunsItOverEveryResultPage) {
  ASSERT_TRUE(Certificates().ok()) << Certificates().error();
  ASSERT_TRUE(ok());
  WindowRig rig(Network());
  rig.window->SetDatabasePosition(5);
  rig.window->SetFieldText("SearchTextBox", "apple");
  rig.window->SetFieldText("PageDirBox", out_dir_);
  rig.window->SetMaxLinksIndex(1);  // 50 links
  QTest::mouseClick(rig.Find("StartButton"), Qt::LeftButton);

  EXPECT_EQ(sim_->request_lines(), AppleRequests());
  EXPECT_EQ(rig.window->FieldText("PagesFetchedBox"), "7") << rig.LogText();
  EXPECT_NE(ReadFile(out_dir_ + "/fetched.htm").find(AppleIndexEntries(Pages())),
            std::string::npos);
}

}  // namespace
}  // namespace vok::testing
