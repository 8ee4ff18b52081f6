// The run controller over a scripted socket: whole message logs line by line,
// the bytes sent, and the output files byte by byte.
#include "run/run_controller.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "output/page_counter.h"
#include "run/link_pause.h"
#include "run/transport.h"
#include "services/database_table.h"
#include "support/fake_clock.h"
#include "support/fake_run_view.h"
#include "support/loopback_server.h"
#include "support/recording_event_pump.h"
#include "support/recording_log.h"
#include "support/result_pages.h"
#include "support/scripted_socket.h"
#include "support/temp_dir.h"

namespace vok::run {
namespace {

using testing::BottomLink;
using testing::Concat;
using testing::FakeClock;
using testing::FakeRunView;
using testing::HeaderBlock;
using testing::HttpAnswer;
using testing::IndexEntry;
using testing::PageLink;
using testing::ReadFile;
using testing::ResultPageBody;
using testing::ScriptedSocket;
using testing::WriteFile;
using Lines = std::vector<std::string>;

// Drives RunController through whole runs and compares what they leave behind: log lines, requests
// sent, what the view was told and the files in a temporary directory. A test scripts the socket's
// answers in the order the run will ask for them, sets the view's fields and calls RunSearch,
// which returns when the run is over. A Stop, a Skip or a second Start must therefore come from
// inside the run, through hooks of a scripted exchange or of the event pump. A connect to a host
// with nothing left in its script is refused. The last test takes the pause between links alone.
constexpr const char* kAltaVista = "altavista.test";
constexpr const char* kCancelled = ScriptedSocket::kCancelledText;
// What the Alta Vista row makes of the search text vok before any link has been followed. The
// request has no headers, so the blank line follows the request line at once.
const std::string kFirstAltaVista =
    "GET /cgi-bin/query?pg=q&what=web&stq=0&fmt=c&q=vok HTTP/1.0\r\n\r\n";

// Holds one controller and the doubles around it. The controller works on these same objects, so a
// test can change the fields, add a row to the table or set the clock after construction and the
// next run sees it.
class RunControllerTest : public ::testing::Test {
 protected:
  // A test that leaves the fields alone searches Alta Vista for vok and writes into out, with page
  // files named prefix0.htm, prefix1.htm and so on.
  RunControllerTest() { view.fields = FakeRunView::SearchFields(); }

  // Without a name this is the output directory itself. The field holds the relative name out,
  // which the controller resolves against the temporary directory it was given as its path
  // context.
  std::string Out(const std::string& name = "") const {
    return dir.path() + "/out" + (name.empty() ? "" : "/" + name);
  }
  // Built from the fields as they are at the moment of the call, so a test that changes the
  // database name or search text gets a different header before and after. The date is the fake
  // clock's fixed text.
  std::string Header() const {
    return HeaderBlock(view.fields.database_name, view.fields.search_text,
                       FakeClock::kDateTimeText);
  }
  // A result page of the selected service, as the server sends it.
  void ScriptResultPage(const Lines& links, const std::string& next = "",
                        const std::string& host = kAltaVista) {
    // The page is laid out for the service selected at the time of this call, so a test must set
    // the database name before it scripts a page.
    socket.Script(host, ScriptedSocket::Answer(
                            HttpAnswer(ResultPageBody(view.fields.database_name, links, next))));
  }
  // The next page served by pages.test, the host of every link here.
  void ScriptPage(const std::string& /*link*/, const std::string& body) {
    // The link is not matched against the request: answers for the host are handed out in the
    // order they were scripted. Calls must follow the order in which the run asks, and links that
    // open no connection must get none.
    socket.Script(testing::kPagesHost, ScriptedSocket::Answer(HttpAnswer(body)));
  }
  // The log lines of one link fetched into page file number n.
  Lines Stored(const std::string& link, int n) const {
    // The number is that of the file, which differs from the link's place in the page as soon as a
    // link is skipped, fails or finds a number taken.
    return {"", "    Connecting with " + link,
            "    Page written to file: " + Out("prefix" + std::to_string(n) + ".htm")};
  }
  Lines ResultPageLines(const std::string& host = kAltaVista) const {
    return {"", "Connecting with " + host, "Connected"};
  }
  // Fits a run that stored at least one page. One that stored none ends in "Nothing found" in
  // place of the last line.
  Lines Finished() const { return {"", "Query finished", "Output is in " + Out("fetched.htm")}; }

  testing::TempDir dir;
  ScriptedSocket socket;
  testing::RecordingLog log;
  Transport transport{socket};
  FakeRunView view;
  services::DatabaseTable table = services::MakeDatabaseTable(testing::TestServiceSettings());
  // Lives as long as the fixture, so a second run in the same test goes on with the same counter.
  output::PageCounter page_counter;
  // Three readings, 10 s, 11 s and 12 s, are enough for one pause of two seconds. Services without
  // a pause leave them unread.
  FakeClock clock{{10000, 11000, 12000}};
  testing::RecordingEventPump events;
  // Must stay the last member: members are constructed in the order of their declaration, and the
  // environment is put together from the ones above.
  RunController controller{RunEnvironment{transport, log, view, table, page_counter, clock, events,
                                          platform::PathStyle::kPosix,
                                          platform::PathContext{dir.path(), dir.path()}}};
};

// The three checks come before the directory is made and before the view is told of a run, so a
// refused start leaves no trace but one message and the focus on the field to correct.
TEST_F(RunControllerTest, StartUpChecksLogFocusAndCreateNothing) {
  struct Case {
    const char* name;
    void (*change)(run::RunFields&);
    const char* message;
    Field focus;
  };
  const Case cases[] = {
      {"no term", [](RunFields& f) { f.search_text.clear(); }, "No search string entered",
       Field::kSearchText},
      {"no prefix", [](RunFields& f) { f.page_prefix.clear(); },
       "Must have prefix for output files", Field::kPagePrefix},
      {"from above to",
       [](RunFields& f) {
         // 6 to 5 is the closest pair that breaks the rule; the next test takes the pair 5 to 5,
         // which keeps it.
         f.skip_from_text = "6";
         f.skip_to_text = "5";
       },
       "From box must be <= To box", Field::kFromBox},
  };
  for (const Case& c : cases) {
    FakeRunView fresh;
    // Replacing the whole view drops the focus and running states recorded by the case before, so
    // the comparisons below see one case alone. The fields must then be filled again before the
    // case spoils one of them.
    view = fresh;
    view.fields.search_text = "vok";
    view.fields.page_prefix = "prefix";
    view.fields.page_dir_text = "out";
    view.fields.database_name = "Alta Vista";
    c.change(view.fields);
    log.Clear();
    controller.RunSearch();
    EXPECT_EQ(log.lines(), Lines{c.message}) << c.name;
    EXPECT_EQ(view.focus(), std::vector<Field>{c.focus}) << c.name;
    EXPECT_TRUE(view.running().empty()) << c.name;
    EXPECT_TRUE(controller.refused_at_start()) << c.name;
    EXPECT_EQ(controller.outcome(), RunController::Outcome::kRefused) << c.name;
    EXPECT_FALSE(testing::FileExists(Out())) << c.name;
  }
  EXPECT_TRUE(socket.calls().empty());
}

// The range includes both ends, so 5 to 5 skips the fifth link alone and is valid. The result page
// has no links: the run finishes, though it finds nothing.
TEST_F(RunControllerTest, EqualSkipBoundsPassTheCheck) {
  view.fields.skip_from_text = "5";
  view.fields.skip_to_text = "5";
  ScriptResultPage({});
  controller.RunSearch();
  EXPECT_TRUE(controller.finished());
}

TEST_F(RunControllerTest, OnlyTheLastLevelOfTheDirectoryIsCreated) {
  // The parent does not exist, so making out inside it fails. Creating the parent as well would
  // turn a mistyped path into a new tree of directories.
  view.fields.page_dir_text = "missing/out";
  controller.RunSearch();
  EXPECT_EQ(log.lines(), Lines{"Couldn't create \"" + dir.path() + "/missing/out\" directory"});
  EXPECT_EQ(view.focus(), std::vector<Field>{Field::kPageDir});
  EXPECT_FALSE(testing::FileExists(dir.path() + "/missing"));
}

TEST_F(RunControllerTest, AFileWhereTheDirectoryShouldBeFailsAtTheHeader) {
  // Something of that name exists, so the start gets past the directory and fails at the first
  // file it opens inside. The test compares the first and last lines of the log and leaves open
  // what stands between them.
  testing::WriteFile(Out(), "not a directory");
  controller.RunSearch();
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.lines().front(), "Couldn't open file: " + Out("fetched.htm"));
  EXPECT_EQ(log.lines().back(), "Couldn't create file \"" + Out("fetched.htm") + "\"");
  EXPECT_EQ(view.focus(), std::vector<Field>{Field::kPageDir});
  EXPECT_TRUE(socket.calls().empty());
}

TEST_F(RunControllerTest, BadLinksHeaderFailureKeepsTheIndexHeader) {
  // A directory under the name of the bad-links file cannot be opened for writing. The index is
  // opened first and has its header by then; the failed start does not take it back.
  std::filesystem::create_directories(Out("badlinks.htm"));
  controller.RunSearch();
  EXPECT_EQ(log.lines().back(), "Couldn't create file \"" + Out("badlinks.htm") + "\"");
  EXPECT_EQ(ReadFile(Out("fetched.htm")), Header());
}

// A NUL byte (a hand-edited configuration file can hold one) cuts a name
// short for the system: the run would write under another name, or test one
// cut name for every page number for ever. Such a name cannot be created.
TEST_F(RunControllerTest, ANameHoldingANulIsRefusedAtTheStart) {
  // The length has to be given: built from the pointer alone, the string would end at the NUL and
  // be empty.
  const std::string nul("\0x", 2);
  struct Case {
    const char* name;
    // A pointer to a member lets one loop spoil a different field for each row.
    std::string RunFields::*field;
    std::string value;
    Lines lines;
    Field focus;
  };
  // The messages must show the names whole, with the NUL and what follows it, so the expected
  // lines are built from the same uncut strings.
  const std::string dir_path = Out() + nul, index = Out("fetched" + nul);
  const Case cases[] = {
      {"directory",
       &RunFields::page_dir_text,
       "out" + nul,
       {"Couldn't create \"" + dir_path + "\" directory"},
       Field::kPageDir},
      {"index name",
       &RunFields::index_name_text,
       "fetched" + nul,
       {"Couldn't open file: " + index, "Invalid argument",
        "Couldn't create file \"" + index + "\""},
       Field::kPageDir},
      {"prefix",
       &RunFields::page_prefix,
       "prefix" + nul,
       {"Couldn't create file \"" + Out("prefix" + nul + "0.htm") + "\""},
       Field::kPagePrefix},
  };
  for (const Case& c : cases) {
    // Clears what the case before left, so that a file found below can come from this case alone.
    // The prefix row, for one, gets past the directory.
    std::filesystem::remove_all(Out());
    view = FakeRunView();
    view.fields.search_text = "vok";
    view.fields.page_prefix = "prefix";
    view.fields.page_dir_text = "out";
    view.fields.database_name = "Alta Vista";
    view.fields.*c.field = c.value;
    log.Clear();
    controller.RunSearch();
    EXPECT_EQ(log.lines(), c.lines) << c.name;
    EXPECT_EQ(view.focus(), std::vector<Field>{c.focus}) << c.name;
    EXPECT_FALSE(testing::FileExists(Out("fetched.htm"))) << c.name;
    // "fetched" is what the system would make of the index name cut at its NUL. A file under that
    // name would mean the name had reached the system unchecked.
    EXPECT_FALSE(testing::FileExists(Out("fetched"))) << c.name;
  }
  EXPECT_FALSE(testing::FileExists(Out("badlinks.htm")));
  EXPECT_TRUE(socket.calls().empty());
}

// Whoever can write into a shared output directory must not be able to
// send a run's files elsewhere, nor hold up its start with a pipe.
TEST_F(RunControllerTest, AnIndexThatIsALinkOrAPipeIsRefusedAtTheStart) {
  // The text behind the link is read again at the end: had the index been opened through the link,
  // a header would have been added to it.
  testing::WriteFile(dir.File("elsewhere"), "kept");
  for (const bool pipe : {false, true}) {
    std::filesystem::remove_all(Out());
    std::filesystem::create_directory(Out());
    // Opening a pipe for writing waits until someone opens it for reading, and nobody does here. A
    // start that opened it in the ordinary way would hang the test instead of failing it.
    if (pipe)
      ASSERT_EQ(::mkfifo(Out("fetched.htm").c_str(), 0600), 0);
    else
      std::filesystem::create_symlink(dir.File("elsewhere"), Out("fetched.htm"));
    log.Clear();
    controller.RunSearch();
    EXPECT_EQ(log.lines(), (Lines{"Couldn't open file: " + Out("fetched.htm"), "Not a regular file",
                                  "Couldn't create file \"" + Out("fetched.htm") + "\""}))
        << pipe;
  }
  EXPECT_EQ(ReadFile(dir.File("elsewhere")), "kept");
  EXPECT_TRUE(socket.calls().empty());
}

TEST_F(RunControllerTest, APageIsNeverWrittenThroughALinkInTheDirectory) {
  std::filesystem::create_directory(Out());
  // The link's target does not exist, so a check that follows links would take prefix0.htm for a
  // free name and the page would be written to the target. The link itself has to count: number 0
  // is taken and page a becomes prefix1.htm.
  std::filesystem::create_symlink(dir.File("nowhere"), Out("prefix0.htm"));
  const std::string a = PageLink("a.htm");
  ScriptResultPage({a});
  ScriptPage(a, "<p>page a</p>");
  controller.RunSearch();
  EXPECT_EQ(log.lines(), Concat({ResultPageLines(), Stored(a, 1), Finished()}));
  EXPECT_EQ(ReadFile(Out("fetched.htm")), Header() + IndexEntry(1, a) + "<BR><BR>\r\n");
  EXPECT_FALSE(testing::FileExists(dir.File("nowhere")));
}

TEST_F(RunControllerTest, UnknownDatabaseEndsBeforeAnyConnection) {
  // An empty name matches no row of the table. The lookup comes after both files have been opened,
  // which is why the bad-links file already has a header, one with an empty database name.
  view.fields.database_name = "";
  controller.RunSearch();
  EXPECT_EQ(log.lines(), Lines{"Internal error - unknown database"});
  EXPECT_EQ(view.focus(), std::vector<Field>{Field::kSearchText});
  EXPECT_EQ(ReadFile(Out("badlinks.htm")), HeaderBlock("", "vok", FakeClock::kDateTimeText));
  EXPECT_TRUE(socket.calls().empty());
  EXPECT_TRUE(view.running().empty());
}

// Two result pages with two links and one: the file numbers run on from 0 and 1 to 2, and the next
// page is asked for at the address the first one named. The final check that no answer is left
// over proves that the run asked for everything scripted.
TEST_F(RunControllerTest, NormalRunOverTwoResultPages) {
  const std::string a = PageLink("a.htm"), b = PageLink("b.htm"), c = PageLink("c.htm");
  ScriptResultPage({a, b}, "/cgi-bin/query?pg=q&stq=2&q=vok");
  ScriptPage(a, "<p>page a</p>");
  ScriptPage(b, "<p>page b</p>");
  ScriptResultPage({c});
  ScriptPage(c, "<p>page c</p>");
  // Seconds, and for the service alone: its connect gets 60000 ms, while the pages keep the 20000
  // ms they have in the other tests.
  view.fields.database_timeout_text = "60";
  controller.RunSearch();

  EXPECT_EQ(log.lines(), Concat({ResultPageLines(), Stored(a, 0), Stored(b, 1), ResultPageLines(),
                                 Stored(c, 2), Finished()}));
  EXPECT_EQ(socket.sent(),
            (Lines{kFirstAltaVista, "GET /a.htm HTTP/1.0\r\n\r\n", "GET /b.htm HTTP/1.0\r\n\r\n",
                   "GET /cgi-bin/query?pg=q&stq=2&q=vok HTTP/1.0\r\n\r\n",
                   "GET /c.htm HTTP/1.0\r\n\r\n"}));
  EXPECT_EQ(socket.calls().front(), "connect altavista.test 60000");
  EXPECT_NE(std::find(socket.calls().begin(), socket.calls().end(), "connect pages.test 20000"),
            socket.calls().end());
  EXPECT_EQ(ReadFile(Out("fetched.htm")),
            Header() + IndexEntry(0, a) + IndexEntry(1, b) + IndexEntry(2, c) + "<BR><BR>\r\n");
  EXPECT_EQ(ReadFile(Out("badlinks.htm")), Header());
  EXPECT_EQ(ReadFile(Out("prefix1.htm")), "<p>page b</p>" + BottomLink(b));
  // The empty text is the reset at the start of the run; after it comes one update for each link.
  EXPECT_EQ(view.links_followed(), (Lines{"", "1", "2", "3"}));
  EXPECT_EQ(view.pages_fetched(), (Lines{"", "1", "2", "3"}));
  // Two entries although there are two result pages: the state changes at the start and the end of
  // the run, not between pages.
  EXPECT_EQ(view.running(), (std::vector<bool>{true, false}));
  EXPECT_EQ(view.busy_pointer(), (std::vector<bool>{true, false}));
  using L = FakeRunView::Light;
  // Red stands while a result page is fetched and blue while a link is, with green after each
  // link. One more green follows the last link of a page, hence the pairs of greens in the list
  // below.
  const L red{platform::kRed, false}, blue{platform::kBlue, true}, green{platform::kGreen, false};
  EXPECT_EQ(view.lights(),
            (std::vector<L>{red, blue, green, blue, green, green, red, blue, green, green}));
  EXPECT_TRUE(controller.finished());
  EXPECT_EQ(socket.unused(), 0u);
}

// Links are numbered from 1 over the whole run: a is 1, b is 2, c is 3 and d is 4, so 2 to 3 takes
// b from the first page and c from the second. A count begun anew on each page would give d number
// 2 and skip it.
TEST_F(RunControllerTest, SkipRangeCountsAcrossResultPages) {
  view.fields.skip_from_text = "2";
  view.fields.skip_to_text = "3";
  const std::string a = PageLink("a"), b = PageLink("b"), c = PageLink("c"), d = PageLink("d");
  ScriptResultPage({a, b}, "/next");
  // Nothing is scripted for b or c: a skipped link opens no connection. An answer scripted for b
  // would be handed to d.
  ScriptPage(a, "a");
  ScriptResultPage({c, d});
  ScriptPage(d, "d");
  controller.RunSearch();
  EXPECT_EQ(log.lines(), Concat({ResultPageLines(),
                                 Stored(a, 0),
                                 {"", "    Skipping " + b},
                                 ResultPageLines(),
                                 {"", "    Skipping " + c},
                                 Stored(d, 1),
                                 Finished()}));
  EXPECT_EQ(ReadFile(Out("badlinks.htm")),
            Header() + "Skipped: " + b + "<br>\r\n" + "Skipped: " + c + "<br>\r\n");
  // Skipped links count as followed, 4 in all, but not as pages, of which there are 2. The file
  // numbers follow the pages, so d gets number 1.
  EXPECT_EQ(view.LinksFollowed(), "4");
  EXPECT_EQ(view.PagesFetched(), "2");
  // A skipped link never turns the light blue.
  using L = FakeRunView::Light;
  EXPECT_EQ(view.lights()[3], (L{platform::kGreen, false}));
}

TEST_F(RunControllerTest, LinkLimitEndsBothLoops) {
  // The second link reaches the limit. It has to end the loop over the links, before c, and the
  // loop over the result pages, before /next.
  view.fields.max_links = 2;
  const std::string a = PageLink("a"), b = PageLink("b"), c = PageLink("c");
  ScriptResultPage({a, b, c}, "/next");
  ScriptPage(a, "a");
  ScriptPage(b, "b");
  controller.RunSearch();
  EXPECT_EQ(log.lines(), Concat({ResultPageLines(),
                                 Stored(a, 0),
                                 Stored(b, 1),
                                 {"", "Maximum number of links followed"},
                                 Finished()}));
  EXPECT_EQ(socket.sent().size(), 3u);  // no further result page
}

// Nothing is scripted, so each connect is refused. The same query is tried four times in a row;
// the outcome then tells this end apart from a run that finished and found nothing.
TEST_F(RunControllerTest, UnreachableServiceGivesUpAfterFourAttempts) {
  controller.RunSearch();
  Lines expected;
  for (int i = 0; i < 4; ++i) {
    expected.insert(expected.end(),
                    {"", "Connecting with altavista.test",
                     std::string("Failed to connect: ") + ScriptedSocket::kRefusedText});
  }
  expected.insert(expected.end(), {"", "", "Query finished", "Too many errors", "Nothing found"});
  EXPECT_EQ(log.lines(), expected);
  EXPECT_EQ(ReadFile(Out("fetched.htm")), Header());
  EXPECT_EQ(controller.outcome(), RunController::Outcome::kTooManyErrors);
}

// Three errors, a good page with a failing link, three more errors and a good page: six query
// errors in one run, but not more than three in a row. Were the count not reset, the first timeout
// would be the fourth error and end the run; were the link's failure counted, the run would end
// before that.
TEST_F(RunControllerTest, QueryErrorsResetOnlyAfterThePageLinks) {
  ScriptedSocket::Exchange send_fails;
  send_fails.send_error = "Broken pipe";
  for (int i = 0; i < 3; ++i) socket.Script(kAltaVista, send_fails);
  // This host has no script, so the connect to it is refused without using up an answer meant for
  // pages.test.
  const std::string a = "http://down.test/a", b = PageLink("b");
  ScriptResultPage({a}, "/next");
  // The link fails too; link failures never count towards the limit of four.
  ScriptedSocket::Exchange timeout;
  timeout.receive_error = "Operation timed out";
  for (int i = 0; i < 3; ++i) socket.Script(kAltaVista, timeout);
  ScriptResultPage({b});
  ScriptPage(b, "b");
  controller.RunSearch();
  const Lines failed_send = {"", "Connecting with altavista.test", "Connected",
                             "Failed to get links: Broken pipe"};
  const Lines failed_receive = {"", "Connecting with altavista.test", "Connected",
                                "Failed to get links: Operation timed out"};
  EXPECT_EQ(log.lines(),
            Concat({failed_send,
                    failed_send,
                    failed_send,
                    ResultPageLines(),
                    {"", "    Connecting with " + a,
                     std::string("    Failed to connect: ") + ScriptedSocket::kRefusedText},
                    failed_receive,
                    failed_receive,
                    failed_receive,
                    ResultPageLines(),
                    Stored(b, 0),
                    Finished()}));
}

TEST_F(RunControllerTest, ExtractorFailureFetchesNoLinkOfThePage) {
  // The quote around the address is never closed, so the extractor gives up. The run ends there:
  // the page is not asked for again, and links are not fetched from a page understood in part.
  socket.Script(kAltaVista, ScriptedSocket::Answer(HttpAnswer("<a href=\"http://a.test/x>")));
  controller.RunSearch();
  EXPECT_EQ(log.lines(),
            Concat({ResultPageLines(),
                    {"Internal error - parse algorithm failed", "Please contact Tervane", "",
                     "Query finished", "Nothing found"}}));
}

TEST_F(RunControllerTest, FailedLinksAreReportedWithTheirReasons) {
  // Five links, four of which fail at different points: the connect, the missing host, the
  // forbidden port and the reception. The hostless link and the one with port 25 fail before the
  // socket, so the three answers scripted for pages.test go to refused, slow and ok.
  const std::string refused = PageLink("refused"), no_host = "http:///x",
                    mail = "http://pages.test:25/x", slow = PageLink("slow"), ok = PageLink("ok");
  ScriptResultPage({refused, no_host, mail, slow, ok});
  ScriptedSocket::Exchange refusing;
  refusing.connect_error = "Connection refused";
  socket.Script(testing::kPagesHost, refusing);
  ScriptedSocket::Exchange stalling;
  stalling.receive_error = "Operation timed out";
  socket.Script(testing::kPagesHost, stalling);
  ScriptPage(ok, "ok");
  controller.RunSearch();
  EXPECT_EQ(
      log.lines(),
      Concat({ResultPageLines(),
              {"", "    Connecting with " + refused, "    Failed to connect: Connection refused",
               "", "    Connecting with " + no_host,
               "    Failed to connect: The link names no host", "", "    Connecting with " + mail,
               "    Failed to connect: Port 25 is kept for smtp: browsers never fetch from it", "",
               "    Connecting with " + slow, "    Failed to get page: Operation timed out"},
              Stored(ok, 0),
              Finished()}));
  // Neither the link without a host nor the one with the mail port went out.
  EXPECT_EQ(socket.hosts(),
            (Lines{kAltaVista, testing::kPagesHost, testing::kPagesHost, testing::kPagesHost}));
  // The wording depends on how far the link got: "Failed to connect with" when no connection was
  // made, "Query failed" when it was made but no page came. The reasons themselves go to the log.
  EXPECT_EQ(ReadFile(Out("badlinks.htm")), Header() + "Failed to connect with: " + refused +
                                               "<br>\r\n" + "Failed to connect with: " + no_host +
                                               "<br>\r\n" + "Failed to connect with: " + mail +
                                               "<br>\r\n" + "Query failed: " + slow + "<br>\r\n");
  // The page that failed left no file: the next one takes its number.
  EXPECT_FALSE(testing::FileExists(Out("prefix1.htm")));
  EXPECT_EQ(ReadFile(Out("fetched.htm")), Header() + IndexEntry(0, ok) + "<BR><BR>\r\n");
  // Failed links count as followed, so 5 links stand against 1 page.
  EXPECT_EQ(view.LinksFollowed(), "5");
  EXPECT_EQ(view.PagesFetched(), "1");
}

// A link without a host fails with that reason; a service without one is an
// internal error. Neither reaches a socket.
TEST_F(RunControllerTest, AnEmptyHostReachesNoSocket) {
  const std::string hostless = "http:///page";
  ScriptResultPage({hostless});
  controller.RunSearch();
  EXPECT_EQ(log.lines(), Concat({ResultPageLines(),
                                 {"", "    Connecting with " + hostless,
                                  "    Failed to connect: The link names no host"},
                                 {"", "Query finished", "Nothing found"}}));
  // The one host is the service itself, asked for the result page; the hostless link added none.
  EXPECT_EQ(socket.hosts(), std::vector<std::string>{kAltaVista});

  // A service whose host is empty, the same on every attempt.
  services::ServiceSettings settings = testing::TestServiceSettings();
  // The table is replaced under the same controller, whose next run reads the new row. The lack of
  // a host counts as a query error, so it is tried four times like a refused connect.
  settings.altavista_host.clear();
  table = services::MakeDatabaseTable(settings);
  log.Clear();
  controller.RunSearch();
  const Lines attempt = {"", "Connecting with ", "Internal error - hostname is null",
                         "Failed to connect: "};
  EXPECT_EQ(log.lines(), Concat({attempt,
                                 attempt,
                                 attempt,
                                 attempt,
                                 {"", "", "Query finished", "Too many errors", "Nothing found"}}));
  // Still the single entry of the first run: the four attempts of the second stopped short of the
  // socket.
  EXPECT_EQ(socket.hosts(), std::vector<std::string>{kAltaVista});
}

// A home page ("http://site.test", no path at all) is asked for as "/", at
// the port its link names, if any.
TEST_F(RunControllerTest, ALinkWithoutAPathAsksForTheRootAtItsOwnPort) {
  const std::string bare = "http://pages.test", ported = "http://pages.test:8080",
                    query = "http://pages.test:8080?q=1";
  ScriptResultPage({bare, ported, query});
  // The answers are alike and are not matched to a link, so an empty link will do here.
  for (int i = 0; i < 3; ++i) ScriptPage("", "home");
  controller.RunSearch();
  EXPECT_EQ(log.lines(), Concat({ResultPageLines(), Stored(bare, 0), Stored(ported, 1),
                                 Stored(query, 2), Finished()}));
  // A query directly after the host gets its slash too: "?q=1" is asked for as "/?q=1".
  EXPECT_EQ(socket.sent(), (Lines{kFirstAltaVista, "GET / HTTP/1.0\r\n\r\n",
                                  "GET / HTTP/1.0\r\n\r\n", "GET /?q=1 HTTP/1.0\r\n\r\n"}));
  const auto connects = [this](const std::string& call) {
    return std::count(socket.calls().begin(), socket.calls().end(), call);
  };
  // The port shows in the recorded call when the link names one, so the bare link counts once
  // under the plain host and the other two count under 8080.
  EXPECT_EQ(connects("connect pages.test 20000"), 1);
  EXPECT_EQ(connects("connect pages.test:8080 20000"), 2);
}

// A Skip cancels an operation; its text must not stand in for the reason of
// the next link that fails. The bare home page failed that way before it
// was asked for as "/".
TEST_F(RunControllerTest, AfterASkipTheNextLinkHasItsOwnOutcome) {
  const std::string slow = PageLink("slow"), bare = "http://pages.test",
                    mail = "http://pages.test:25/";
  // The order matters: the skipped link comes first, then one that succeeds, then one that fails
  // before it reaches the socket and so must bring its own reason.
  ScriptResultPage({slow, bare, mail});
  ScriptedSocket::Exchange skipped = ScriptedSocket::Answer(HttpAnswer("never"));
  // Called from within the receive, while the link's answer is being waited for. That is the
  // moment at which a Skip can cancel something.
  skipped.during_receive = [this](std::size_t) { controller.RequestSkip(); };
  socket.Script(testing::kPagesHost, skipped);
  ScriptPage(bare, "home");
  controller.RunSearch();
  EXPECT_EQ(
      log.lines(),
      Concat({ResultPageLines(),
              {"", "    Connecting with " + slow, "    Skip button pressed"},
              Stored(bare, 0),
              {"", "    Connecting with " + mail,
               "    Failed to connect: Port 25 is kept for smtp: browsers never fetch from it"},
              Finished()}));
}

// The Stop comes while b is being received. Page a stays stored and indexed, b leaves no file, and
// c, for which nothing is scripted, is not tried.
TEST_F(RunControllerTest, StopDuringAReceptionEndsTheRun) {
  const std::string a = PageLink("a"), b = PageLink("b"), c = PageLink("c");
  ScriptResultPage({a, b, c});
  ScriptPage(a, "a");
  auto exchange = ScriptedSocket::Answer(HttpAnswer("b"));
  exchange.during_receive = [this](std::size_t) { controller.RequestStop(); };
  socket.Script(testing::kPagesHost, exchange);
  controller.RunSearch();
  EXPECT_EQ(log.lines(), Concat({ResultPageLines(),
                                 Stored(a, 0),
                                 {"", "    Connecting with " + b, "    Stop button pressed"},
                                 Finished()}));
  // A link cut off by a Stop is not a bad link, so the file keeps its header alone.
  EXPECT_EQ(ReadFile(Out("badlinks.htm")), Header());
  EXPECT_EQ(ReadFile(Out("fetched.htm")), Header() + IndexEntry(0, a) + "<BR><BR>\r\n");
  // The interrupted link is not counted as followed, unlike one that was skipped.
  EXPECT_EQ(view.LinksFollowed(), "1");
  EXPECT_EQ(controller.outcome(), RunController::Outcome::kStopped);
}

TEST_F(RunControllerTest, StopDuringTheServiceConnect) {
  ScriptedSocket::Exchange exchange;
  // The cancelled connect must be told as a Stop and not as a failure to connect, and it must not
  // be tried again like a query error.
  exchange.during_connect = [this] { controller.RequestStop(); };
  socket.Script(kAltaVista, exchange);
  controller.RunSearch();
  EXPECT_EQ(log.lines(), (Lines{"", "Connecting with altavista.test", "Stop button pressed", "",
                                "Query finished", "Nothing found"}));
}

TEST_F(RunControllerTest, StopBetweenTwoOperationsFailsTheNextOne) {
  const std::string a = PageLink("a"), b = PageLink("b");
  ScriptResultPage({a, b});
  auto exchange = ScriptedSocket::Answer(HttpAnswer("a"));
  // The page is in and its connection closed: nothing is waiting now.
  exchange.on_close = [this] { controller.RequestStop(); };
  socket.Script(testing::kPagesHost, exchange);
  ScriptPage(b, "b");
  controller.RunSearch();
  EXPECT_EQ(log.lines(), Concat({ResultPageLines(),
                                 Stored(a, 0),
                                 {"", "    Connecting with " + b, "    Stop button pressed"},
                                 Finished()}));
  EXPECT_EQ(socket.unused(), 1u);  // b was never asked for
  EXPECT_EQ(controller.outcome(), RunController::Outcome::kStopped);
  // The next run starts with the cancel disarmed.
  ScriptResultPage({});
  log.Clear();
  controller.RunSearch();
  EXPECT_EQ(log.lines(), Concat({ResultPageLines(), {"", "Query finished", "Nothing found"}}));
  EXPECT_EQ(controller.outcome(), RunController::Outcome::kFinished);
}

TEST_F(RunControllerTest, SkipDuringAReceptionGoesOnWithTheNextLink) {
  const std::string a = PageLink("a"), b = PageLink("b");
  ScriptResultPage({a, b});
  auto exchange = ScriptedSocket::Answer(HttpAnswer("a"));
  // The answer for a is complete in the script, but the Skip arrives during its reception, so
  // nothing of it is stored.
  exchange.during_receive = [this](std::size_t) { controller.RequestSkip(); };
  socket.Script(testing::kPagesHost, exchange);
  ScriptPage(b, "b");
  controller.RunSearch();
  EXPECT_EQ(log.lines(), Concat({ResultPageLines(),
                                 {"", "    Connecting with " + a, "    Skip button pressed"},
                                 Stored(b, 0),
                                 Finished()}));
  // Skipping by hand is not a failure, so a is not listed. It also uses up no file number: b
  // becomes prefix0.htm.
  EXPECT_EQ(ReadFile(Out("badlinks.htm")), Header());
  EXPECT_EQ(ReadFile(Out("fetched.htm")), Header() + IndexEntry(0, b) + "<BR><BR>\r\n");
  // A link skipped by hand counts as followed but not as a page, giving 2 and 1.
  EXPECT_EQ(view.LinksFollowed(), "2");
  EXPECT_EQ(view.PagesFetched(), "1");
}

TEST_F(RunControllerTest, ALateSkipIsDroppedWhenItsLinkEnds) {
  const std::string a = PageLink("a"), b = PageLink("b");
  ScriptResultPage({a, b});
  auto exchange = ScriptedSocket::Answer(HttpAnswer("a"));
  exchange.on_close = [this] { controller.RequestSkip(); };  // the page is already in
  socket.Script(testing::kPagesHost, exchange);
  ScriptedSocket::Exchange refusing;
  // The next link fails for a reason of its own. A Skip left over from a would cancel b's connect,
  // and the log would show the button in place of "Connection refused".
  refusing.connect_error = "Connection refused";
  socket.Script(testing::kPagesHost, refusing);
  controller.RunSearch();
  EXPECT_EQ(log.lines(),
            Concat({ResultPageLines(),
                    Stored(a, 0),
                    {"", "    Connecting with " + b, "    Failed to connect: Connection refused"},
                    Finished()}));
  EXPECT_EQ(ReadFile(Out("badlinks.htm")), Header() + "Failed to connect with: " + b + "<br>\r\n");
}

TEST_F(RunControllerTest, SkipAndStopAreIgnoredWhenTheyCannotApply) {
  // Outside a run, and (for Skip) while the light is red.
  controller.RequestStop();
  controller.RequestSkip();
  // Had the early Stop been remembered, the run below would end at its first connect.
  EXPECT_FALSE(controller.stop_requested());
  auto exchange = ScriptedSocket::Answer(HttpAnswer(ResultPageBody("Alta Vista", {})));
  // The answer being received is the result page, during which the light is red, so there is no
  // link to skip and the page has to be read as usual.
  exchange.during_receive = [this](std::size_t) { controller.RequestSkip(); };
  socket.Script(kAltaVista, exchange);
  controller.RunSearch();
  EXPECT_EQ(log.lines(), Concat({ResultPageLines(), {"", "Query finished", "Nothing found"}}));
}

TEST_F(RunControllerTest, AStartDuringARunIsRefused) {
  auto exchange = ScriptedSocket::Answer(HttpAnswer(ResultPageBody("Alta Vista", {})));
  // The second call is made from inside the first, as a click handled while the run waits would do
  // it. It must return at once, without a message.
  exchange.during_receive = [this](std::size_t) { controller.RunSearch(); };
  socket.Script(kAltaVista, exchange);
  controller.RunSearch();
  EXPECT_EQ(log.lines(), Concat({ResultPageLines(), {"", "Query finished", "Nothing found"}}));
  // One header: a nested run that got as far as opening the files would have added a second.
  EXPECT_EQ(ReadFile(Out("fetched.htm")), Header());
  EXPECT_EQ(view.running(), (std::vector<bool>{true, false}));
}

TEST_F(RunControllerTest, LineBreaksNeverReachARequestLine) {
  // The tab, carriage return and line feed are dropped from the request, while the space is kept:
  // "a", tab, "b", line break, "Host: x.htm" becomes "abHost: x.htm". Passed on as it is, the line
  // break would start a header line of the link's own making.
  const std::string link = "http://pages.test/a\tb\r\nHost: x.htm";
  ScriptResultPage({link}, "/next\r\npage");
  ScriptPage(link, "a");
  ScriptResultPage({});
  controller.RunSearch();
  EXPECT_EQ(socket.sent()[1], "GET /abHost: x.htm HTTP/1.0\r\n\r\n");
  // The address of the next result page comes from the answer as well and gets the same treatment:
  // "/next", line break, "page" is sent as "/nextpage".
  EXPECT_EQ(socket.sent()[2], "GET /nextpage HTTP/1.0\r\n\r\n");
  // The fifth line: a blank line and two more belong to the result page, then a blank line opens
  // the link's block. The log and the index show the link as it was found.
  EXPECT_EQ(log.lines()[4], "    Connecting with " + link);
  EXPECT_EQ(ReadFile(Out("fetched.htm")), Header() + IndexEntry(0, link) + "<BR><BR>\r\n");
}

TEST_F(RunControllerTest, ByteLimitAndPlacementAreReadForEveryPage) {
  const std::string a = PageLink("a"), b = PageLink("b");
  ScriptResultPage({a, b});
  auto first = ScriptedSocket::Answer(HttpAnswer("0123456789"));
  // Switched from top to bottom while the page comes in, after its head: it
  // gets both links.
  first.during_receive = [this](std::size_t number) {
    // The first receive is let pass so that the head is dealt with while the placement still says
    // top. From the second on the fields have changed, and the end of the page is written by the
    // new placement.
    if (number == 0) return;
    view.link_placement = 1;
    view.byte_limit_text = "4";
  };
  socket.Script(testing::kPagesHost, first);
  ScriptPage(b, "0123456789");
  view.link_placement = 0;
  controller.RunSearch();
  // The limit of 4 set during the page does not touch it: ten bytes are stored. The limit is
  // settled when a page begins, the placement once before the body and again after it.
  EXPECT_EQ(ReadFile(Out("prefix0.htm")), "<A HREF=\"" + a +
                                              "\"><b>Original File</b></A><br><br>\r\n"
                                              "0123456789" +
                                              BottomLink(a));
  // The next page finds both changes in place from its start: four bytes of the body and the link
  // at the bottom alone.
  EXPECT_EQ(ReadFile(Out("prefix1.htm")), "0123" + BottomLink(b));
}

// An answer that is not HTML is stored as it came under its type's
// extension, without a link back, and the index links it like any page; a
// later run numbers on past it.
TEST_F(RunControllerTest, AnAnswerThatIsNotHtmlKeepsItsTypeAndGetsNoLinkBack) {
  const std::string pdf = PageLink("paper"), page = PageLink("page");
  ScriptResultPage({pdf, page});
  // The count of 13 takes in the NUL inside the literal and the one that ends it. A file written
  // as a C string would stop at the first; the line breaks and the bytes above ASCII must come
  // through unchanged as well.
  const std::string pdf_bytes = std::string("%PDF-1.4\n\0\xE2\x80", 13) + "\r\n%%EOF";
  socket.Script(testing::kPagesHost,
                ScriptedSocket::Answer("HTTP/1.0 200 OK\r\nContent-Type: application/pdf\r\n\r\n" +
                                       pdf_bytes));
  ScriptPage(page, "<p>a page</p>");
  controller.RunSearch();
  EXPECT_EQ(
      log.lines(),
      Concat({ResultPageLines(),
              {"", "    Connecting with " + pdf, "    Page written to file: " + Out("prefix0.pdf")},
              Stored(page, 1),
              Finished()}));
  EXPECT_EQ(ReadFile(Out("prefix0.pdf")), pdf_bytes);
  EXPECT_EQ(ReadFile(Out("prefix1.htm")), "<p>a page</p>" + BottomLink(page));
  // The entry is written out here because it must carry the ending .pdf.
  EXPECT_EQ(ReadFile(Out("fetched.htm")), Header() + "<A HREF=\"prefix0.pdf\">" + pdf +
                                              "</A><BR>\r\n" + IndexEntry(1, page) +
                                              "<BR><BR>\r\n");
  // After a restart (a counter of its own) the numbers of both are taken.
  output::PageCounter restarted;
  // Asked for a .txt name, the new counter still passes over 0 and 1: a number is taken by a file
  // of another ending too, so a number stands for one page.
  EXPECT_EQ(restarted.GetPageFileName(Out("prefix"), "txt"), Out("prefix2.txt"));
}

// A page whose connection ends before its Content-Length, or whose head
// never ends within its bound, fails with its reason and leaves no file.
TEST_F(RunControllerTest, APageCutShortOrWithAnEndlessHeadFails) {
  const std::string cut = PageLink("cut"), endless = PageLink("endless"), ok = PageLink("ok");
  ScriptResultPage({cut, endless, ok});
  // Announces 100 bytes and sends 10. The early end of the connection must not pass for the end of
  // the page.
  socket.Script(testing::kPagesHost,
                ScriptedSocket::Answer("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n0123456789"));
  // 70000 bytes without the blank line that would end the head. The reason must be the bound of
  // 65536 bytes, not the end of the connection that follows.
  socket.Script(testing::kPagesHost,
                ScriptedSocket::Answer("HTTP/1.0 200 OK\r\n" + std::string(70000, 'h')));
  ScriptPage(ok, "ok");
  controller.RunSearch();
  EXPECT_EQ(log.lines(), Concat({ResultPageLines(),
                                 {"", "    Connecting with " + cut,
                                  "    Failed to get page: Cut short: 10 of 100 bytes came", "",
                                  "    Connecting with " + endless,
                                  "    Failed to get page: Answer head larger than 65536 bytes"},
                                 Stored(ok, 0),
                                 Finished()}));
  EXPECT_EQ(ReadFile(Out("badlinks.htm")), Header() + "Query failed: " + cut + "<br>\r\n" +
                                               "Query failed: " + endless + "<br>\r\n");
  // The page that came after the two failures has number 0, so they used up no numbers.
  EXPECT_FALSE(testing::FileExists(Out("prefix1.htm")));
}

// A charset the server named in its header alone goes into the stored page,
// where a browser opening the file finds it; a page that names its own, or
// an answer that names none, is stored as it came.
TEST_F(RunControllerTest, AHeadersCharsetIsPutIntoThePage) {
  const std::string a = PageLink("a"), b = PageLink("b"), c = PageLink("c");
  ScriptResultPage({a, b, c});
  // Names the charset in the header alone, unless the body passed in has a meta element of its
  // own.
  const auto latin2 = [](const std::string& body) {
    return ScriptedSocket::Answer(
        "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=ISO-8859-2\r\n\r\n" + body);
  };
  // The byte B1 is not valid UTF-8 by itself, so the stored file is readable as meant only with
  // its charset. The meta element has to stand before the title that holds the byte.
  socket.Script(testing::kPagesHost, latin2("<html><head><title>\xB1</title></head></html>"));
  // The page and the header disagree here. The page's own windows-1250 stays, and no second meta
  // element is added.
  socket.Script(testing::kPagesHost,
                latin2("<html><head><meta charset=\"windows-1250\"></head>\xB1</html>"));
  ScriptPage(c, "<html><head></head>\xB1</html>");
  controller.RunSearch();
  EXPECT_EQ(
      ReadFile(Out("prefix0.htm")),
      "<html><head><meta charset=\"ISO-8859-2\"><title>\xB1</title></head></html>" + BottomLink(a));
  EXPECT_EQ(ReadFile(Out("prefix1.htm")),
            "<html><head><meta charset=\"windows-1250\"></head>\xB1</html>" + BottomLink(b));
  EXPECT_EQ(ReadFile(Out("prefix2.htm")), "<html><head></head>\xB1</html>" + BottomLink(c));
  EXPECT_FALSE(testing::FileExists(Out("prefix0.htm.new")));
}

// Saved with their links: every address of a page is absolute, so that it
// reads the same from its file, and a link to a page the run stored points
// at its file, a page stored later than the one that links to it too; the
// link back stays as it is.
TEST_F(RunControllerTest, PagesSavedWithTheirLinksPointAtTheRunsFiles) {
  // Works on the same doubles as the fixture's controller but with its own way of saving. Requests
  // made during a run would have to go to this one, since the fixture's is not running.
  RunController linking{RunEnvironment{
      transport, log, view, table, page_counter, clock, events, platform::PathStyle::kPosix,
      platform::PathContext{dir.path(), dir.path()}, PageSaving{SaveMode::kLinks}}};
  // The directory in this address matters: from /dir/a the reference "../b" means /b and "i.png"
  // means /dir/i.png.
  const std::string a = PageLink("dir/a"), b = PageLink("b");
  ScriptResultPage({a, b});
  // When this page comes in, b has no file yet, so its link can be pointed at prefix1.htm only
  // once b is stored. The fragment has to survive that. The image and the other host's page are
  // not stored by the run and get absolute addresses.
  ScriptPage(
      a,
      "<p><a href=\"../b#part\">b</a> <img src=\"i.png\"> <a href=\"http://else.test/\">x</a>"
      "</p>");
  // Covers an address in single quotes, which comes out in double quotes, and a bare fragment,
  // which stays as it is because it refers to the page it stands in.
  ScriptPage(b, "<p><a href='/dir/a'>a</a> <a href=\"#top\">top</a></p>");
  linking.RunSearch();
  EXPECT_EQ(ReadFile(Out("prefix0.htm")),
            "<p><a href=\"prefix1.htm#part\">b</a> <img src=\"http://pages.test/dir/i.png\"> "
            "<a href=\"http://else.test/\">x</a></p>" +
                BottomLink(a));
  EXPECT_EQ(ReadFile(Out("prefix1.htm")),
            "<p><a href=\"prefix0.htm\">a</a> <a href=\"#top\">top</a></p>" + BottomLink(b));
  EXPECT_FALSE(testing::FileExists(Out("prefix0.htm.new")));
}

// Saved as one file: the page's requisites are fetched over the run's
// transport and embedded; one that cannot be is left out, named in the
// bad-links file with its reason, and the log tells how many of each. A
// Skip among the requisites ends their fetching at once and the run goes on
// with the next link, the page stored with what it had.
TEST_F(RunControllerTest, APageSavedAsOneFileEmbedsItsRequisites) {
  // The requisites come from the same host as the pages, so the script below has to interleave
  // them: page a, its style sheet, its two images, page b, its first image, page c.
  RunController single{RunEnvironment{
      transport, log, view, table, page_counter, clock, events, platform::PathStyle::kPosix,
      platform::PathContext{dir.path(), dir.path()}, PageSaving{SaveMode::kSingle}}};
  const std::string a = PageLink("a"), b = PageLink("b"), c = PageLink("c");
  ScriptResultPage({a, b, c});
  ScriptPage(a,
             "<html><head><link rel=\"stylesheet\" href=\"s.css\"></head>"
             "<body><img src=\"i.png\"><img src=\"missing.png\"></body></html>");
  socket.Script(testing::kPagesHost,
                ScriptedSocket::Answer("HTTP/1.0 200 OK\r\nContent-Type: text/css\r\n\r\n"
                                       "body{color:red}"));
  socket.Script(testing::kPagesHost,
                ScriptedSocket::Answer("HTTP/1.0 200 OK\r\nContent-Type: image/png\r\n\r\nPNG"));
  socket.Script(testing::kPagesHost, ScriptedSocket::Answer(HttpAnswer("gone", "404 Not Found")));
  ScriptPage(b, "<html><body><img src=\"one.png\"><img src=\"two.png\"></body></html>");
  auto skipped = ScriptedSocket::Answer("HTTP/1.0 200 OK\r\n\r\nONE");
  // Has to go to this controller: the fixture's own is outside a run and would ignore it.
  skipped.during_receive = [this, &single](std::size_t) { single.RequestSkip(); };
  socket.Script(testing::kPagesHost, skipped);
  ScriptPage(c, "<p>c</p>");
  single.RunSearch();

  const std::string stored = ReadFile(Out("prefix0.htm"));
  // "UE5H" is the three bytes "PNG" in base64, which shows that the body was embedded whole under
  // the type its header gave.
  EXPECT_NE(stored.find("data:image/png;base64,UE5H"), std::string::npos) << stored;
  EXPECT_NE(stored.find("data:text/css"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("i.png"), std::string::npos) << stored;
  EXPECT_TRUE(stored.ends_with(BottomLink(a))) << stored;
  // For b both images count as left out: the one being received when the Skip came and the second,
  // which was not asked for. The Skip is logged after the page is written, and c follows as usual.
  EXPECT_EQ(log.lines(),
            Concat({ResultPageLines(),
                    {"", "    Connecting with " + a, "    2 requisites embedded, 1 left out",
                     "    Page written to file: " + Out("prefix0.htm"), "",
                     "    Connecting with " + b, "    0 requisites embedded, 2 left out",
                     "    Page written to file: " + Out("prefix1.htm"), "    Skip button pressed",
                     "", "    Connecting with " + c, "    0 requisites embedded, 0 left out",
                     "    Page written to file: " + Out("prefix2.htm")},
                    Finished()}));
  const std::string bad = ReadFile(Out("badlinks.htm"));
  EXPECT_NE(
      bad.find("Left out: http://pages.test/missing.png (Answered HTTP/1.0 404 Not Found) of " + a +
               "<br>\r\n"),
      std::string::npos)
      << bad;
  EXPECT_EQ(socket.unused(), 0u);
}

// The next run numbers on past its pages and past a file of any ending put
// into the folder between the runs.
TEST_F(RunControllerTest, SecondRunAppendsASectionAndNumbersPagesOn) {
  const std::string a = PageLink("a"), b = PageLink("b");
  // The first run takes number 0, then a file with number 1 and another ending appears, so the
  // second run has to store b as number 2.
  for (const std::string& link : {a, b}) {
    ScriptResultPage({link});
    ScriptPage(link, link);
    controller.RunSearch();
    WriteFile(Out("prefix1.pdf"), "");
  }
  EXPECT_EQ(ReadFile(Out("fetched.htm")), Header() + IndexEntry(0, a) + "<BR><BR>\r\n" + Header() +
                                              IndexEntry(2, b) + "<BR><BR>\r\n");
  // The second run adds its section to both files rather than replacing them, so the bad-links
  // file holds two headers although no link failed.
  EXPECT_EQ(ReadFile(Out("badlinks.htm")), Header() + Header());
  EXPECT_EQ(view.links_followed(), (Lines{"", "1", "", "1"}));
}

TEST_F(RunControllerTest, ARowOfDataAloneDrivesARun) {
  // A service no code knows by name: its row gives the request, the hosts
  // to probe, the links and the pause.
  services::DatabaseEntry own;
  own.name = "Own";
  // The two places in braces are filled from the run: vok for the term and 0 for the counter, as
  // the request checked below shows.
  own.first_query_path = "/s?q={term}&from={counter}";
  own.probe_hosts = {"a.own.test", "b.own.test"};
  // Gives the same link whatever the page holds, so the test depends on no service's page layout.
  own.extract_links = [](std::string_view, services::LinkList* links) {
    links->push_back("http://pages.test/one");
    return true;
  };
  // An empty address means that there is no further result page, so the run ends after this one.
  own.find_next = [](std::string_view, int, std::string_view) { return std::string(); };
  own.has_link_pause = true;
  table.push_back(own);
  view.fields.database_name = "Own";
  // The first exchange for this host is used up by the probe, which connects and closes without
  // asking for anything; the second answers the query. The host a.own.test has no script and is
  // refused, which sends the probe on.
  socket.Script("b.own.test", {});
  socket.Script("b.own.test", ScriptedSocket::Answer(HttpAnswer("any page")));
  ScriptPage("http://pages.test/one", "one");
  controller.RunSearch();
  EXPECT_EQ(socket.hosts(), (Lines{"a.own.test", "b.own.test", "b.own.test", testing::kPagesHost}));
  EXPECT_EQ(socket.sent(),
            (Lines{"GET /s?q=vok&from=0 HTTP/1.0\r\n\r\n", "GET /one HTTP/1.0\r\n\r\n"}));
  EXPECT_EQ(log.lines(), Concat({ResultPageLines("b.own.test"), Stored("http://pages.test/one", 0),
                                 Finished()}));
  EXPECT_TRUE(controller.finished());
  EXPECT_EQ(clock.readings(), 3u);  // the pause after the link: 10 s, 11 s, 12 s

  // With no probe host answering, the run ends before it begins.
  log.Clear();
  // The script is used up, so both probe hosts refuse now. The log gets this one line, without the
  // closing lines of a run.
  controller.RunSearch();
  EXPECT_EQ(log.lines(), Lines{"Could not connect with Own"});
}

// Deja News: the probe, and the pause after every link.
class DejaNewsRunTest : public RunControllerTest {
 protected:
  DejaNewsRunTest() { view.fields.database_name = "Deja News"; }
  // The probe hosts are numbered from 1 to 5 and tried in that order.
  static std::string Candidate(int n) { return "xp" + std::to_string(n) + ".news.test"; }
};

// The first candidate is refused, the second answers and is then connected to again for the query,
// so it appears twice in the list of hosts. Candidates after it are not tried.
TEST_F(DejaNewsRunTest, ProbeTakesTheFirstCandidateThatAnswers) {
  ScriptedSocket::Exchange probe;
  socket.Script(Candidate(2), probe);
  ScriptResultPage({}, "", Candidate(2));
  // A Start click while the probe lets events run is refused.
  events.set_hook([this] { controller.RunSearch(); });
  controller.RunSearch();
  EXPECT_EQ(socket.hosts(), (Lines{Candidate(1), Candidate(2), Candidate(2)}));
  // A probe waits 3000 ms for a connect, so a silent candidate holds up the start for a short
  // time.
  EXPECT_EQ(socket.calls()[0], "connect xp1.news.test 3000");
  EXPECT_EQ(socket.calls()[2], "close");  // the answering candidate is closed at once
  EXPECT_EQ(events.calls().front(), "process");
  EXPECT_EQ(log.lines(),
            Concat({ResultPageLines(Candidate(2)), {"", "Query finished", "Nothing found"}}));
  // The request goes to the host the probe chose.
  EXPECT_EQ(socket.sent(), Lines{"GET /dnquery.xp?defaultOp=AND&svcclass=dncurrent&maxhits=30"
                                 "&query=vok HTTP/1.0\r\n\r\n"});
}

TEST_F(DejaNewsRunTest, NoCandidateAnswering) {
  controller.RunSearch();
  EXPECT_EQ(socket.hosts(),
            (Lines{Candidate(1), Candidate(2), Candidate(3), Candidate(4), Candidate(5)}));
  // Events are let through once for each candidate, so the program can respond while five connects
  // fail in turn.
  EXPECT_EQ(events.calls(), Lines(5, "process"));
  EXPECT_EQ(log.lines(), Lines{"Could not connect with Deja News"});
  EXPECT_EQ(view.focus(), std::vector<Field>{Field::kSearchText});
  // The probe comes before the view is told of a run but after the files are opened, hence no
  // running state here and a header in the index.
  EXPECT_TRUE(view.running().empty());
  EXPECT_EQ(ReadFile(Out("fetched.htm")), Header());
}

// Link a is skipped, b is refused and c is stored and reaches the limit of 3. A pause follows a
// and b, whatever became of them, but not c, after which no link is fetched.
TEST_F(DejaNewsRunTest, PausesAfterEveryLinkButTheOneThatReachesTheLimit) {
  view.fields.max_links = 3;
  view.fields.skip_from_text = "1";
  view.fields.skip_to_text = "1";
  socket.Script(Candidate(1), {});
  const std::string a = PageLink("a"), b = PageLink("b"), c = PageLink("c");
  ScriptResultPage({a, b, c, PageLink("d")}, "", Candidate(1));
  ScriptedSocket::Exchange refusing;
  refusing.connect_error = "Connection refused";
  socket.Script(testing::kPagesHost, refusing);
  ScriptPage(c, "c");
  // Each pause reads the clock until it is two seconds on: 10 s, 11 s, 12 s.
  clock.SetMonotonicMs({10000, 11000, 12000, 20000, 21000, 22000, 30000, 31000, 32000});
  controller.RunSearch();
  EXPECT_EQ(clock.readings(), 6u);  // two pauses of three readings
  // Two waits in each of the two pauses: the first reading of a pause marks its start, and a wait
  // precedes each later one.
  EXPECT_EQ(std::count(events.calls().begin(), events.calls().end(), "wait 50"), 4);
  EXPECT_EQ(view.LinksFollowed(), "3");
}

TEST_F(DejaNewsRunTest, StopDuringThePauseStopsAtTheNextNetworkStep) {
  socket.Script(Candidate(1), {});
  const std::string a = PageLink("a"), b = PageLink("b");
  ScriptResultPage({a, b}, "", Candidate(1));
  ScriptPage(a, "a");
  ScriptPage(b, "b");
  clock.SetMonotonicMs({10000, 12000});
  // The hook also runs while the probe lets events through, where the Stop has no effect because
  // the run has not begun. In the pause it counts, and the connect for b is the step that notices
  // it.
  events.set_hook([this] { controller.RequestStop(); });
  controller.RunSearch();
  EXPECT_EQ(log.lines(), Concat({ResultPageLines(Candidate(1)),
                                 Stored(a, 0),
                                 {"", "    Connecting with " + b, "    Stop button pressed"},
                                 Finished()}));
}

// The pause is two seconds of monotonic time, however the waits fall: the
// wall clock's seconds field made a wait held across the turn of a minute
// last almost a minute more, and one begun at second 58 no time at all.
TEST(PauseAfterLink, LastsTwoSecondsOfMonotonicTime) {
  // The readings are what the clock returns in turn, the first being the start of the pause. The
  // expected count shows at which reading the pause ended.
  struct Case {
    const char* name;
    std::vector<std::int64_t> ms;
    std::size_t readings;
  };
  // The pause ends at the first reading at least 2000 ms after the first. In the steady row 1999
  // is not enough and 2000 is; in the last row, begun at 7000, the reading 8999 asks for one more
  // wait and 9000 ends it.
  const Case cases[] = {
      {"steady waits", {0, 1000, 1999, 2000}, 4},
      {"one long wait", {500, 60000}, 2},
      {"a handler holds the first wait past the pause", {100, 3100}, 2},
      {"short waits", {7000, 7050, 7100, 8000, 8999, 9000}, 6},
  };
  for (const Case& c : cases) {
    FakeClock clock(c.ms);
    testing::RecordingEventPump events;
    PauseAfterLink(clock, events);
    EXPECT_EQ(clock.readings(), c.readings) << c.name;
    // One wait fewer than readings, because the first reading comes before the first wait and the
    // last ends the pause without another.
    EXPECT_EQ(events.calls(), Lines(c.readings - 1, "wait 50")) << c.name;
  }
}

}  // namespace
}  // namespace vok::run
