// vok-cli end to end: the real binary against an in-process server on
// 127.0.0.1 that stands in for the search service and for the linked pages.
// Every host the child meets is mapped to loopback, so nothing is resolved.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/cli_process.h"
#include "support/loopback_server.h"
#include "support/result_pages.h"
#include "support/temp_dir.h"

namespace vok::testing {
namespace {

using Lines = std::vector<std::string>;

constexpr const char* kFirstQuery = "/cgi-bin/query?pg=q&what=web&stq=0&fmt=c&q=cats";
constexpr const char* kDejaQuery =
    "/dnquery.xp?defaultOp=AND&svcclass=dncurrent&maxhits=30&query=cats";

class CliRunTest : public ::testing::Test {
 protected:
  CliRunTest() {
    // The file names every service host and the page host, and a port that
    // the command line overrides.
    WriteFile(services_,
              "[network]\nport=1\n"
              "[altavista]\nhost=altavista.test\nown_domain=altavista.test\n"
              "[dejanews]\nhost_suffix=.news.test\n"
              "[resolve]\naltavista.test=127.0.0.1\npages.test=127.0.0.1\n"
              "xp1.news.test=127.0.0.1\nxp2.news.test=127.0.0.1\nxp3.news.test=127.0.0.1\n"
              "xp4.news.test=127.0.0.1\nxp5.news.test=127.0.0.1\n");
    replies_["/a.htm"] = Reply::Answer(HttpAnswer("<html>a</html>"));
    replies_["/b.htm"] = Reply::Answer(HttpAnswer("<html>b</html>"));
    replies_["/c.htm"] = Reply::Answer(HttpAnswer("<html>c</html>", "404 Not Found"));
    replies_["/slow.htm"] = Reply::Stall();
  }

  void ServeResults(const std::string& path, const std::string& service, const Lines& links,
                    const std::string& next = "") {
    replies_[path] = Reply::Answer(HttpAnswer(ResultPageBody(service, links, next)));
  }

  // The options every run gets, then the test's own.
  std::vector<std::string> Args(const std::vector<std::string>& own) const {
    std::vector<std::string> args{"--services", services_, "--port", std::to_string(server_.port()),
                                  "-o",         out_dir_,  "-q"};
    args.insert(args.end(), own.begin(), own.end());
    return args;
  }

  // Starts vok-cli and sends it signal_number once the server has received
  // `requests` requests, the last of which it is still answering.
  std::unique_ptr<CliProcess> StartAndSignal(const std::vector<std::string>& own,
                                             std::size_t requests, int signal_number) {
    auto cli = std::make_unique<CliProcess>(Args(own), home_.path());
    if (LoopbackServer::WaitUntil(
            [&] { return server_.RequestLines().size() >= requests || cli->exited(); }, 20000))
      cli->Signal(signal_number);
    return cli;
  }

  std::string Out(const std::string& name) const { return out_dir_ + "/" + name; }

  // The header block of the latest run in file, with the date it holds.
  std::string Header(const std::string& file, const std::string& database,
                     const std::string& term) const {
    const std::string text = ReadFile(file);
    const std::string label = "# Date/time was     : ";
    const std::size_t at = text.rfind(label);
    if (at == std::string::npos) return "(no header in " + file + ")";
    const std::size_t begin = at + label.size();
    return HeaderBlock(database, term, text.substr(begin, text.find("<br>", begin) - begin));
  }

  TempDir home_;
  const std::string out_dir_ = home_.File("out");
  const std::string services_ = home_.File("services.ini");
  std::map<std::string, Reply> replies_;
  LoopbackServer server_{[this](const std::string& request) {
    const auto reply = replies_.find(LoopbackServer::PathOf(request));
    if (reply == replies_.end()) return Reply::Answer(HttpAnswer("none", "404 Not Found"));
    return reply->second;
  }};
};

TEST_F(CliRunTest, RunsOneSearchWithTheWholeLogAndTheFiles) {
  ASSERT_TRUE(server_.Listening());
  ServeResults(kFirstQuery, "Alta Vista",
               {PageLink("a.htm"), "http://pages.test:25/x", PageLink("b.htm")}, "/next?page=2");
  ServeResults("/next?page=2", "Alta Vista", {PageLink("c.htm")});

  CliProcess cli(Args({"cats"}), home_.path());
  ASSERT_TRUE(cli.WaitForExit());
  EXPECT_FALSE(cli.crashed());
  EXPECT_EQ(cli.exit_code(), 0) << cli.err();
  EXPECT_EQ(cli.err(), "");
  EXPECT_EQ(cli.Lines(), (Lines{
                             "",
                             "Connecting with altavista.test",
                             "Connected",
                             "",
                             "    Connecting with http://pages.test/a.htm",
                             "    Page written to file: " + Out("prefix0.htm"),
                             "",
                             "    Connecting with http://pages.test:25/x",
                             "    Failed to connect: Port 25 is kept for smtp: browsers never "
                             "fetch from it",
                             "",
                             "    Connecting with http://pages.test/b.htm",
                             "    Page written to file: " + Out("prefix1.htm"),
                             "",
                             "Connecting with altavista.test",
                             "Connected",
                             "",
                             "    Connecting with http://pages.test/c.htm",
                             "    Page written to file: " + Out("prefix2.htm"),
                             "",
                             "Query finished",
                             "Output is in " + Out("fetched.htm"),
                         }));
  EXPECT_EQ(cli.out().find('\r'), std::string::npos);

  EXPECT_EQ(server_.RequestLines(),
            (Lines{std::string("GET ") + kFirstQuery + " HTTP/1.0", "GET /a.htm HTTP/1.0",
                   "GET /b.htm HTTP/1.0", "GET /next?page=2 HTTP/1.0", "GET /c.htm HTTP/1.0"}));
  for (const std::string& request : server_.requests())
    EXPECT_EQ(request.find("\r\n"), request.size() - 4) << request;

  EXPECT_EQ(ReadFile(Out("fetched.htm")), Header(Out("fetched.htm"), "Alta Vista", "cats") +
                                              IndexEntry(0, PageLink("a.htm")) +
                                              IndexEntry(1, PageLink("b.htm")) +
                                              IndexEntry(2, PageLink("c.htm")) + "<BR><BR>\r\n");
  EXPECT_EQ(ReadFile(Out("badlinks.htm")),
            Header(Out("badlinks.htm"), "Alta Vista", "cats") +
                "Failed to connect with: http://pages.test:25/x<br>\r\n");
  EXPECT_EQ(ReadFile(Out("prefix0.htm")), "<html>a</html>" + BottomLink(PageLink("a.htm")));
  EXPECT_EQ(ReadFile(Out("prefix2.htm")), "<html>c</html>" + BottomLink(PageLink("c.htm")));
}

TEST_F(CliRunTest, FieldOptionsReachTheRun) {
  ASSERT_TRUE(server_.Listening());
  ServeResults(kFirstQuery, "Alta Vista",
               {PageLink("a.htm"), PageLink("b.htm"), PageLink("c.htm")});

  CliProcess cli(Args({"--prefix", "p", "--index", "list.htm", "--placement", "top", "-n", "2",
                       "--skip-from", "1", "--skip-to", "1", "--bytes-per-page", "4", "cats"}),
                 home_.path());
  ASSERT_TRUE(cli.WaitForExit());
  EXPECT_EQ(cli.exit_code(), 0) << cli.err();
  EXPECT_EQ(cli.Lines(), (Lines{
                             "",
                             "Connecting with altavista.test",
                             "Connected",
                             "",
                             "    Skipping http://pages.test/a.htm",
                             "",
                             "    Connecting with http://pages.test/b.htm",
                             "    Page written to file: " + Out("p0.htm"),
                             "",
                             "Maximum number of links followed",
                             "",
                             "Query finished",
                             "Output is in " + Out("list.htm"),
                         }));
  EXPECT_EQ(ReadFile(Out("p0.htm")),
            "<A HREF=\"" + PageLink("b.htm") + "\"><b>Original File</b></A><br><br>\r\n<htm");
  EXPECT_EQ(ReadFile(Out("list.htm")), Header(Out("list.htm"), "Alta Vista", "cats") +
                                           IndexEntry(0, PageLink("b.htm"), "p") + "<BR><BR>\r\n");
  EXPECT_EQ(ReadFile(Out("badlinks.htm")), Header(Out("badlinks.htm"), "Alta Vista", "cats") +
                                               "Skipped: " + PageLink("a.htm") + "<br>\r\n");
}

TEST_F(CliRunTest, TheConfigurationFileComesFirstAndOptionsOverrideIt) {
  ASSERT_TRUE(server_.Listening());
  ServeResults("/cgi-bin/query?pg=q&what=web&stq=0&fmt=c&q=dogs", "Alta Vista",
               {PageLink("a.htm"), PageLink("b.htm")});
  const std::string config = home_.File("vok.ini");
  // Lines 5 to 20: Alta Vista, the term, no skip range, a directory and a
  // prefix that the command line overrides, the timeouts, 10 links, no
  // browser, the colours, the index name, the byte limit, the link on top.
  WriteFile(config,
            " 0 \r\n 0 \r\n 7965 \r\n 6135 \r\n 0 \r\ndogs\r\n\r\n\r\n/nowhere\r\ncfg\r\n"
            "99\r\n5\r\n 0 \r\n\r\n 16777215 \r\n 12632256 \r\n 8421376 \r\ncfg.htm\r\n"
            "1000000\r\n 0 \r\n");

  CliProcess cli(Args({"--config", config, "--prefix", "p", "-n", "1"}), home_.path());
  ASSERT_TRUE(cli.WaitForExit());
  EXPECT_EQ(cli.exit_code(), 0) << cli.err();
  EXPECT_EQ(cli.Lines(), (Lines{
                             "Loaded configuration info from file \"" + config + "\"",
                             "",
                             "Connecting with altavista.test",
                             "Connected",
                             "",
                             "    Connecting with http://pages.test/a.htm",
                             "    Page written to file: " + Out("p0.htm"),
                             "",
                             "Maximum number of links followed",
                             "",
                             "Query finished",
                             "Output is in " + Out("cfg.htm"),
                         }));
  EXPECT_EQ(ReadFile(Out("p0.htm")), "<A HREF=\"" + PageLink("a.htm") +
                                         "\"><b>Original File</b></A><br><br>\r\n" +
                                         "<html>a</html>");
}

// Without --services or $VOKSERVICES, services.ini beside the configuration
// file that --config names is read.
TEST_F(CliRunTest, ReadsTheServicesFileBesideTheConfigurationFileItLoads) {
  ASSERT_TRUE(server_.Listening());
  ServeResults(kFirstQuery, "Alta Vista", {PageLink("a.htm")});
  const std::string project = home_.File("project");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(project)));
  WriteFile(project + "/services.ini", ReadFile(services_));
  WriteFile(project + "/bread.ini", "");

  // Were the file not read, the built-in host would meet a name that the
  // resolver turns down at once.
  CliProcess cli(
      {"--config", project + "/bread.ini", "--port", std::to_string(server_.port()), "--resolve",
       "altavista.digital.com=not a host name", "-o", out_dir_, "-q", "cats"},
      home_.path());
  ASSERT_TRUE(cli.WaitForExit());
  EXPECT_EQ(cli.exit_code(), 0) << cli.err();
  const Lines lines = cli.Lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[2], "Connecting with altavista.test");
  EXPECT_EQ(lines[3], "Connected");
}

// With no services file, a service whose hosts cannot be found gets a hint
// on standard error. The host is sent to a name the resolver turns down at
// once, so that no query leaves the machine.
TEST_F(CliRunTest, AServiceNotFoundWithoutAServicesFileGetsAHint) {
  CliProcess cli({"--resolve", "altavista.digital.com=not a host name", "--database-timeout", "1",
                  "-o", out_dir_, "-q", "cats"},
                 home_.path());
  ASSERT_TRUE(cli.WaitForExit());
  EXPECT_EQ(cli.exit_code(), 4);  // "Too many errors"
  EXPECT_EQ(cli.err(),
            "vok-cli: no host of Alta Vista could be found: without a services file Vok asks the "
            "services' built-in hosts, which are long gone. Start vok-simulator and point Vok at "
            "it with --resolve or a services.ini, or describe a search service of your own there "
            "(see SERVICES FILE in man vok-cli)\n");
}

TEST_F(CliRunTest, StartUpChecksEndWithStatusOne) {
  ASSERT_TRUE(server_.Listening());
  const std::pair<std::vector<std::string>, Lines> cases[] = {
      {{""}, {"No search string entered"}},
      {{}, {"No search string entered"}},
      {{"--prefix", "", "cats"}, {"Must have prefix for output files"}},
      {{"--skip-from", "6", "--skip-to", "5", "cats"}, {"From box must be <= To box"}},
      {{"-o", home_.File("no/such"), "cats"},
       {"Couldn't create \"" + home_.File("no/such") + "\" directory"}},
      {{"-d", "deja news", "--resolve", "xp1.news.test=127.0.0.2", "--resolve",
        "xp2.news.test=127.0.0.2", "--resolve", "xp3.news.test=127.0.0.2", "--resolve",
        "xp4.news.test=127.0.0.2", "--resolve", "xp5.news.test=127.0.0.2", "cats"},
       {"Could not connect with Deja News"}},
  };
  for (const auto& [own, log] : cases) {
    CliProcess cli(Args(own), home_.path());
    ASSERT_TRUE(cli.WaitForExit());
    EXPECT_EQ(cli.exit_code(), 1) << log.front();
    EXPECT_EQ(cli.Lines(), log);
  }
  EXPECT_EQ(server_.requests().size(), 0u);
}

// One line that says what is wrong, then where to look; nothing is run, no
// file is made.
TEST_F(CliRunTest, UsageErrorsEndWithStatusTwoAndRunNothing) {
  ASSERT_TRUE(server_.Listening());
  const std::string pipe = home_.File("pipe.ini");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--frobnicate", "cats"}, "vok-cli: Unknown option 'frobnicate'."},
      {{"-n", "0", "cats"}, "vok-cli: --max-links takes a whole number from 1 up, not \"0\""},
      {{"-d", "Gopher", "cats"},
       "vok-cli: unknown database \"Gopher\"; one of \"Alta Vista\", \"Deja News\", "
       "\"Infoseek\", \"Lycos\", \"Webcrawler\""},
      {{"--port", "99999", "cats"},
       "vok-cli: --port needs a port number from 1 to 65535, not \"99999\""},
      {{"--skip-from", "x", "cats"},
       "vok-cli: --skip-from takes a link number of at most 5 digits, not \"x\""},
      {{"--page-timeout", "ab", "cats"},
       "vok-cli: --page-timeout takes a number of seconds from 0 to 60, not \"ab\""},
      {{"--bytes-per-page", "abc", "cats"},
       "vok-cli: --bytes-per-page takes a whole number of at most 10 characters, not \"abc\""},
      {{"--deadline", "soon", "cats"},
       "vok-cli: --deadline needs a number of seconds from 0 to 86400, not \"soon\""},
      {{"--services", home_.File("missing.ini"), "cats"},
       "vok-cli: Cannot read the services settings file \"" + home_.File("missing.ini") + "\""},
      {{"--config", home_.File("none.ini"), "cats"},
       "vok-cli: cannot read the configuration file \"" + home_.File("none.ini") +
           "\": " + std::strerror(ENOENT)},
      {{"--config", home_.path(), "cats"},
       "vok-cli: cannot read the configuration file \"" + home_.path() +
           "\": " + std::strerror(EISDIR)},
      // A pipe once held the start-up for ever, waiting for a writer.
      {{"--config", pipe, "cats"},
       "vok-cli: cannot read the configuration file \"" + pipe + "\": Not a regular file"},
      {{"--config", "/dev/zero", "cats"},
       "vok-cli: cannot read the configuration file \"/dev/zero\": Not a regular file"},
      {{"--prefix", "\x1b]0;x\x07", "--skip-to", "\x1b[2J", "cats"},
       "vok-cli: --skip-to takes a link number of at most 5 digits, not \"\\x1B[2J\""},
  };
  for (const auto& [own, message] : cases) {
    std::vector<std::string> args(own);
    args.insert(args.end(), {"-o", out_dir_});
    CliProcess cli(args, home_.path());
    ASSERT_TRUE(cli.WaitForExit());
    EXPECT_EQ(cli.exit_code(), 2) << message;
    EXPECT_EQ(cli.out(), "");
    EXPECT_EQ(cli.err(), message + "\nTry 'vok-cli --help' for more information.\n");
  }
  EXPECT_FALSE(FileExists(out_dir_));
  EXPECT_EQ(server_.connections(), 0);
}

TEST_F(CliRunTest, InterruptDuringAPageIsTheStopButton) {
  ASSERT_TRUE(server_.Listening());
  ServeResults(kFirstQuery, "Alta Vista",
               {PageLink("a.htm"), PageLink("slow.htm"), PageLink("b.htm")});

  const auto cli = StartAndSignal({"cats"}, 3, SIGINT);
  ASSERT_TRUE(cli->WaitForExit());
  EXPECT_EQ(cli->exit_code(), 3);  // ended by Stop
  EXPECT_EQ(cli->Lines(), (Lines{
                              "",
                              "Connecting with altavista.test",
                              "Connected",
                              "",
                              "    Connecting with http://pages.test/a.htm",
                              "    Page written to file: " + Out("prefix0.htm"),
                              "",
                              "    Connecting with http://pages.test/slow.htm",
                              "    Stop button pressed",
                              "",
                              "Query finished",
                              "Output is in " + Out("fetched.htm"),
                          }));
  EXPECT_EQ(ReadFile(Out("fetched.htm")), Header(Out("fetched.htm"), "Alta Vista", "cats") +
                                              IndexEntry(0, PageLink("a.htm")) + "<BR><BR>\r\n");
  EXPECT_EQ(ReadFile(Out("badlinks.htm")), Header(Out("badlinks.htm"), "Alta Vista", "cats"));
  // The page that was stopped leaves no file.
  EXPECT_FALSE(FileExists(Out("prefix1.htm")));
}

// vok-cli | head -3: once standard output has gone, the run ends as a Stop
// ends it, with its files closed as after a Stop, and no signal ends the
// program. Which message is the first to fail depends on when head ends;
// by the end of the second page, which drips for two seconds, one has.
TEST_F(CliRunTest, AClosedStandardOutputStopsTheRunWithItsFilesWhole) {
  ASSERT_TRUE(server_.Listening());
  replies_["/drip.htm"] = Reply::Drip(HttpAnswer(std::string(30, 'd')), 4, 100);
  ServeResults(kFirstQuery, "Alta Vista",
               {PageLink("a.htm"), PageLink("drip.htm"), PageLink("b.htm")});

  QProcess pipeline;
  QProcessEnvironment env;
  for (const std::string& entry : CliEnvironment(home_.path())) {
    const std::size_t equals = entry.find('=');
    env.insert(QString::fromStdString(entry.substr(0, equals)),
               QString::fromStdString(entry.substr(equals + 1)));
  }
  pipeline.setProcessEnvironment(env);
  QStringList arguments{
      QStringLiteral("-c"),
      QStringLiteral("\"$0\" \"$@\" | head -3 >/dev/null; exit \"${PIPESTATUS[0]}\""),
      QString::fromStdString(CliProcess::BinaryPath())};
  for (const std::string& arg : Args({"cats"})) arguments << QString::fromStdString(arg);
  bool ended = false;
  QObject::connect(&pipeline, &QProcess::finished, &pipeline, [&] { ended = true; });
  pipeline.start(QStringLiteral("/bin/bash"), arguments);
  ASSERT_TRUE(LoopbackServer::WaitUntil([&] { return ended; }, 20000));
  EXPECT_EQ(pipeline.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(pipeline.exitCode(), 3) << pipeline.readAllStandardError().toStdString();

  for (const std::string& line : server_.RequestLines())
    EXPECT_NE(line, "GET /b.htm HTTP/1.0");  // the run stopped before it
  const std::string index = ReadFile(Out("fetched.htm"));
  const std::string header = Header(Out("fetched.htm"), "Alta Vista", "cats");
  ASSERT_EQ(index.rfind(header, 0), 0u) << index;
  // Closed as after a Stop: the closing line follows the entries, if any.
  if (index.size() > header.size()) {
    EXPECT_EQ(index.substr(index.size() - 10), "<BR><BR>\r\n") << index;
  }
}

// A link can hold any byte; on standard output its control bytes are
// written as \xHH and every message is one line, while the files keep the
// link's bytes.
TEST_F(CliRunTest, ControlBytesOfALinkNeverReachTheTerminal) {
  ASSERT_TRUE(server_.Listening());
  const std::string hostile = PageLink("a\x1b]0;owned\x07\x1b[2J\b.htm");
  replies_["/a\x1b]0;owned\x07\x1b[2J\b.htm"] = Reply::Answer(HttpAnswer("x"));
  ServeResults(kFirstQuery, "Alta Vista", {hostile});

  CliProcess cli(Args({"cats"}), home_.path());
  ASSERT_TRUE(cli.WaitForExit());
  EXPECT_EQ(cli.exit_code(), 0) << cli.err();
  const std::string shown = "http://pages.test/a\\x1B]0;owned\\x07\\x1B[2J\\x08.htm";
  EXPECT_EQ(cli.Lines(), (Lines{"", "Connecting with altavista.test", "Connected", "",
                                "    Connecting with " + shown,
                                "    Page written to file: " + Out("prefix0.htm"), "",
                                "Query finished", "Output is in " + Out("fetched.htm")}));
  for (const char c : cli.out()) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20);
  EXPECT_EQ(ReadFile(Out("fetched.htm")), Header(Out("fetched.htm"), "Alta Vista", "cats") +
                                              IndexEntry(0, hostile) + "<BR><BR>\r\n");
}

// A server that sends a byte within every timeout holds a page as long as it
// likes; with a deadline the page, or the result page, fails as one that
// timed out, and the run goes on.
TEST_F(CliRunTest, ADeadlineEndsADrippingPageAndResultPage) {
  ASSERT_TRUE(server_.Listening());
  replies_["/drip.htm"] = Reply::Drip(HttpAnswer(std::string(100, 'd')), 1, 50);
  ServeResults(kFirstQuery, "Alta Vista", {PageLink("drip.htm"), PageLink("a.htm")}, "/next");
  replies_["/next"] =
      Reply::Drip(HttpAnswer(ResultPageBody("Alta Vista", {PageLink("b.htm")})), 8, 50);

  CliProcess cli(
      Args({"--deadline", "1", "--page-timeout", "5", "--database-timeout", "5", "cats"}),
      home_.path());
  ASSERT_TRUE(cli.WaitForExit());
  EXPECT_EQ(cli.exit_code(), 4) << cli.err();
  Lines expected = {"",
                    "Connecting with altavista.test",
                    "Connected",
                    "",
                    "    Connecting with " + PageLink("drip.htm"),
                    "    Failed to get page: Deadline of 1 second passed",
                    "",
                    "    Connecting with " + PageLink("a.htm"),
                    "    Page written to file: " + Out("prefix0.htm")};
  for (int attempt = 0; attempt < 4; ++attempt)
    expected.insert(expected.end(), {"", "Connecting with altavista.test", "Connected",
                                     "Failed to get links: Deadline of 1 second passed"});
  expected.insert(expected.end(), {"", "", "Query finished", "Too many errors",
                                   "Output is in " + Out("fetched.htm")});
  EXPECT_EQ(cli.Lines(), expected);
  EXPECT_EQ(ReadFile(Out("badlinks.htm")), Header(Out("badlinks.htm"), "Alta Vista", "cats") +
                                               "Query failed: " + PageLink("drip.htm") +
                                               "<br>\r\n");
}

TEST_F(CliRunTest, UserSignalOneIsAClickOnTheBlueLight) {
  ASSERT_TRUE(server_.Listening());
  ServeResults(kFirstQuery, "Alta Vista", {PageLink("slow.htm"), PageLink("b.htm")});

  const auto cli = StartAndSignal({"cats"}, 2, SIGUSR1);
  ASSERT_TRUE(cli->WaitForExit());
  EXPECT_EQ(cli->exit_code(), 0);
  EXPECT_EQ(cli->Lines(), (Lines{
                              "",
                              "Connecting with altavista.test",
                              "Connected",
                              "",
                              "    Connecting with http://pages.test/slow.htm",
                              "    Skip button pressed",
                              "",
                              "    Connecting with http://pages.test/b.htm",
                              "    Page written to file: " + Out("prefix0.htm"),
                              "",
                              "Query finished",
                              "Output is in " + Out("fetched.htm"),
                          }));
  EXPECT_EQ(ReadFile(Out("fetched.htm")), Header(Out("fetched.htm"), "Alta Vista", "cats") +
                                              IndexEntry(0, PageLink("b.htm")) + "<BR><BR>\r\n");
  EXPECT_EQ(ReadFile(Out("badlinks.htm")), Header(Out("badlinks.htm"), "Alta Vista", "cats"));
}

TEST_F(CliRunTest, UserSignalOneWhileTheLightIsRedDoesNothing) {
  ASSERT_TRUE(server_.Listening());
  replies_[kFirstQuery] = Reply::Stall();

  CliProcess cli(Args({"--database-timeout", "1", "cats"}), home_.path());
  ASSERT_TRUE(LoopbackServer::WaitUntil([&] { return server_.requests().size() == 1; }));
  cli.Signal(SIGUSR1);
  ASSERT_TRUE(cli.WaitForExit());
  EXPECT_EQ(cli.exit_code(), 4);  // "Too many errors"
  // The result-page steps ignore the click: every answer times out.
  Lines expected;
  for (int attempt = 0; attempt < 4; ++attempt)
    expected.insert(expected.end(), {"", "Connecting with altavista.test", "Connected",
                                     "Failed to get links: Operation timed out"});
  expected.insert(expected.end(), {"", "", "Query finished", "Too many errors", "Nothing found"});
  EXPECT_EQ(cli.Lines(), expected);
}

// A second stop signal that comes before the first one has been acted on
// ends the program. Sent to the stopped child, both signals wait until it
// goes on, and then the second one is delivered as soon as the first one's
// handler returns, before the run can see the first and end by itself.
TEST_F(CliRunTest, ASecondStopSignalEndsTheProgramAtOnce) {
  ASSERT_TRUE(server_.Listening());
  ServeResults(kFirstQuery, "Alta Vista", {PageLink("a.htm"), PageLink("slow.htm")});

  const auto cli = StartAndSignal({"cats"}, 3, SIGSTOP);
  ASSERT_TRUE(cli->WaitUntilStopped());
  cli->Signal(SIGINT);
  cli->Signal(SIGTERM);
  ASSERT_TRUE(cli->SignalPending(SIGINT) && cli->SignalPending(SIGTERM));
  cli->Signal(SIGCONT);
  ASSERT_TRUE(cli->WaitForExit());
  EXPECT_TRUE(cli->crashed());
  const Lines lines = cli->Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "    Connecting with http://pages.test/slow.htm");
  EXPECT_EQ(ReadFile(Out("fetched.htm")),
            Header(Out("fetched.htm"), "Alta Vista", "cats") + IndexEntry(0, PageLink("a.htm")));
}

// An interrupt while the run waits in the Deja News pause ends the pause at
// once; the next link's connect then fails as stopped.
TEST_F(CliRunTest, AnInterruptDuringThePauseStopsTheRunAtOnce) {
  ASSERT_TRUE(server_.Listening());
  ServeResults(kDejaQuery, "Deja News", {PageLink("a.htm"), PageLink("b.htm")});

  CliProcess cli(Args({"-d", "Deja News", "cats"}), home_.path());
  ASSERT_TRUE(cli.WaitForLine("    Page written to file: " + Out("prefix0.htm")));
  cli.Signal(SIGINT);
  ASSERT_TRUE(cli.WaitForExit());
  EXPECT_FALSE(cli.crashed());
  EXPECT_EQ(cli.exit_code(), 3);
  const Lines lines = cli.Lines();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(Lines(lines.end() - 6, lines.end()),
            (Lines{"", "    Connecting with " + PageLink("b.htm"), "    Stop button pressed", "",
                   "Query finished", "Output is in " + Out("fetched.htm")}));
  EXPECT_EQ(server_.RequestLines().size(), 2u);
}

// True while some socket of this machine waits for the answer to its
// connect to 127.0.0.1:port.
bool ConnectPending(int port) {
  char wanted[32];
  std::snprintf(wanted, sizeof wanted, "0100007F:%04X 02", port);
  return ReadFile("/proc/net/tcp").find(wanted) != std::string::npos;
}

// There is no Stop button before the run is under way: a stop signal during
// the Deja News probe ends the program, as closing the window would.
TEST_F(CliRunTest, AnInterruptDuringTheHostProbeEndsTheProgram) {
  FullBacklogListener silent;
  ASSERT_NE(silent.port(), 0);
  CliProcess cli({"--services", services_, "--port", std::to_string(silent.port()), "-o", out_dir_,
                  "-q", "-d", "Deja News", "cats"},
                 home_.path());
  ASSERT_TRUE(LoopbackServer::WaitUntil([&] { return ConnectPending(silent.port()); }));
  cli.Signal(SIGINT);
  ASSERT_TRUE(cli.WaitForExit());
  EXPECT_TRUE(cli.crashed());
  EXPECT_EQ(cli.exit_code(), SIGINT);
  EXPECT_EQ(cli.out(), "");
}

}  // namespace
}  // namespace vok::testing
