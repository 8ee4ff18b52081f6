// Whole runs driven through the window against an in-process server on
// 127.0.0.1 that plays the search service and every linked page.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "program/lookup_hint.h"
#include "support/loopback_server.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "window/state_light.h"
#include "window_rig.h"

namespace vok::window {
namespace {

using testing::HttpAnswer;
using testing::LoopbackServer;
using testing::Reply;
using testing::WindowRig;

// What the light showed when a request reached the server.
struct Seen {
  std::string path;
  platform::Colour colour;
  bool clickable;
};

// A result page listing the given paths on host as absolute links.
std::string ResultPage(const std::string& host, const std::vector<std::string>& paths) {
  std::string body = "<html>";
  for (const std::string& path : paths) body += "<a href=\"http://" + host + path + "\">x</a>\n";
  return HttpAnswer(body + "</html>");
}

// True once some file in dir holds needle: the page receiver has written
// the part of a page that was sent so far.
bool SomeFileHolds(const std::string& dir, const std::string& needle) {
  const QDir folder(QString::fromStdString(dir));
  for (const QString& name : folder.entryList(QDir::Files)) {
    if (testing::ReadFile(dir + "/" + name.toStdString()).find(needle) != std::string::npos)
      return true;
  }
  return false;
}

// Calls action from the event loop once condition holds, polling briefly;
// gives up with the server's deadline.
void WhenTrue(std::function<bool()> condition, std::function<void()> action) {
  auto* timer = new QTimer();
  timer->setInterval(2);
  QObject::connect(timer, &QTimer::timeout, [timer, condition, action] {
    if (!condition()) return;
    timer->stop();
    timer->deleteLater();
    action();
  });
  timer->start();
}

struct RunRig {
  explicit RunRig(LoopbackServer::Handler handler, bool real_end = false)
      : server(std::move(handler)),
        rig(Network(server.port()), real_end),
        out(dir.path() + "/out") {
    rig.window->SetFieldText("SearchTextBox", "term");
    rig.window->SetFieldText("PageDirBox", out);
    rig.window->SetFieldText("PageTimeoutBox", "10");
    rig.window->SetFieldText("DatabaseTimeoutBox", "10");
  }
  static settings::NetworkSettings Network(int port) {
    settings::NetworkSettings network;
    network.services.altavista_host = "127.0.0.1";
    network.port = port;
    return network;
  }
  void See(const std::string& path) {
    seen.push_back(
        {path, rig.window->state_light()->colour(), rig.window->state_light()->clickable()});
  }
  void Click(const char* name) { QTest::mouseClick(rig.Find(name), Qt::LeftButton); }

  LoopbackServer server;
  WindowRig rig;
  testing::TempDir dir;
  std::string out;
  std::vector<Seen> seen;
};

TEST(WindowRun, ClicksDriveARunWithSkipAndStopWhileTheLightShowsEachStep) {
  RunRig* self = nullptr;
  bool running_state_seen = false;
  RunRig r([&](const std::string& request) -> Reply {
    const std::string path = LoopbackServer::PathOf(request);
    self->See(path);
    MainWindow& w = *self->rig.window;
    if (path.rfind("/cgi-bin/query", 0) == 0)
      return Reply::Answer(ResultPage("127.0.0.1", {"/p1.htm", "/p2.htm", "/p3.htm", "/p4.htm"}));
    if (path == "/p1.htm") {
      running_state_seen = !self->rig.Find("StartButton")->isVisible() &&
                           self->rig.Find("StopButton")->isVisible() &&
                           !self->rig.Find("SearchFrame")->isEnabled() &&
                           QApplication::overrideCursor() != nullptr &&
                           QApplication::overrideCursor()->shape() == Qt::WaitCursor;
      return Reply::Answer(HttpAnswer("<p>one</p>"));
    }
    if (path == "/p2.htm") {
      // A click on the blue light while the page is arriving skips it.
      WhenTrue([self] { return SomeFileHolds(self->out, "skipped-part"); },
               [self] { QTest::mouseClick(self->rig.window->state_light(), Qt::LeftButton); });
      return Reply::AnswerAndHold(HttpAnswer("<p>skipped-part"));
    }
    if (path == "/p3.htm") {
      EXPECT_EQ(w.FieldText("LinksFollowedBox"), "2");
      EXPECT_EQ(w.FieldText("PagesFetchedBox"), "1");
      WhenTrue([self] { return SomeFileHolds(self->out, "stopped-part"); },
               [self] { self->Click("StopButton"); });
      return Reply::AnswerAndHold(HttpAnswer("<p>stopped-part"));
    }
    return Reply::Answer(HttpAnswer("unexpected", "404 Not Found"));
  });
  self = &r;
  ASSERT_TRUE(r.server.Listening());

  r.Click("StartButton");  // returns when the run is over

  ASSERT_EQ(r.seen.size(), 4u) << r.rig.LogText();
  EXPECT_EQ(r.seen[0].colour, platform::kRed);
  EXPECT_FALSE(r.seen[0].clickable);
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(r.seen[i].colour, platform::kBlue) << r.seen[i].path;
    EXPECT_TRUE(r.seen[i].clickable) << r.seen[i].path;
  }
  EXPECT_TRUE(running_state_seen);
  EXPECT_FALSE(r.server.deadline_passed());

  const std::string log = r.rig.LogText();
  EXPECT_NE(log.find("    Skip button pressed\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("    Stop button pressed\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\nQuery finished\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Output is in "), std::string::npos) << log;
  EXPECT_EQ(log.find("p4.htm"), std::string::npos) << log;

  // Idle again: green light, Start back, frames enabled, normal pointer.
  EXPECT_EQ(r.rig.window->state_light()->colour(), platform::kGreen);
  EXPECT_FALSE(r.rig.window->state_light()->clickable());
  EXPECT_TRUE(r.rig.Find("StartButton")->isVisible());
  EXPECT_FALSE(r.rig.Find("StopButton")->isVisible());
  EXPECT_TRUE(r.rig.Find("SearchFrame")->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(r.rig.window->focusWidget(), r.rig.Box("SearchTextBox"));
  EXPECT_EQ(r.rig.window->FieldText("PagesFetchedBox"), "1");
  EXPECT_EQ(r.rig.window->FieldText("LinksFollowedBox"), "2");
  EXPECT_NE(testing::ReadFile(r.out + "/fetched.htm").find("<BR><BR>"), std::string::npos);
}

TEST(WindowRun, EnterInTheSearchFieldRunsToTheEnd) {
  RunRig* self = nullptr;
  RunRig r([&](const std::string& request) -> Reply {
    const std::string path = LoopbackServer::PathOf(request);
    self->See(path);
    if (path.rfind("/cgi-bin/query", 0) == 0)
      return Reply::Answer(ResultPage("127.0.0.1", {"/a.htm", "/b.htm"}));
    return Reply::Answer(HttpAnswer("<p>page " + path + "</p>"));
  });
  self = &r;
  ASSERT_TRUE(r.server.Listening());
  r.rig.Box("SearchTextBox")->setFocus();
  QTest::keyClick(r.rig.Box("SearchTextBox"), Qt::Key_Return);
  EXPECT_EQ(r.seen.size(), 3u);
  EXPECT_EQ(r.rig.window->FieldText("PagesFetchedBox"), "2");
  EXPECT_EQ(r.rig.window->FieldText("LinksFollowedBox"), "2");
  // The boxes themselves show the last values once the run is over.
  EXPECT_EQ(r.rig.Box("PagesFetchedBox")->text(), QStringLiteral("2"));
  EXPECT_EQ(r.rig.Box("LinksFollowedBox")->text(), QStringLiteral("2"));
  EXPECT_EQ(r.rig.window->page_counter().value(), 2);
  const std::string log = r.rig.LogText();
  EXPECT_NE(log.find("\nQuery finished\r\nOutput is in "), std::string::npos) << log;
}

// Exit chosen while a page is arriving ends the process at once: the page
// file keeps what had arrived and neither the run's closing lines nor the
// index's end line are written. The run happens in a child process.
TEST(WindowRunDeathTest, ExitDuringARunEndsTheProgramWithoutTheClosingLines) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child re-runs this test from its start; the folder is handed over
  // through the environment so that both look at the same files.
  static testing::TempDir* parent_dir = nullptr;
  const char* named = std::getenv("VOK_EXIT_TEST_DIR");
  if (named == nullptr) {
    parent_dir = new testing::TempDir();
    setenv("VOK_EXIT_TEST_DIR", parent_dir->path().c_str(), 1);
    named = parent_dir->path().c_str();
  }
  const std::string out = std::string(named) + "/out";
  // The child ends without running a destructor, so its own temporary
  // folders go inside that one, which the parent removes.
  const testing::ScopedEnv child_temp("TMPDIR", std::string(named));

  EXPECT_EXIT(
      {
        RunRig* self = nullptr;
        RunRig r(
            [&](const std::string& request) -> Reply {
              const std::string path = LoopbackServer::PathOf(request);
              if (path.rfind("/cgi-bin/query", 0) == 0)
                return Reply::Answer(ResultPage("127.0.0.1", {"/p1.htm", "/p2.htm", "/p3.htm"}));
              if (path == "/p1.htm") return Reply::Answer(HttpAnswer("<p>one</p>"));
              WhenTrue(
                  [self] { return SomeFileHolds(self->out, "arriving"); },
                  [self] {
                    self->rig.window->findChild<QAction*>(QStringLiteral("ExitMenu"))->trigger();
                  });
              return Reply::AnswerAndHold(HttpAnswer("<p>arriving"));
            },
            /*real_end=*/true);
        self = &r;
        r.out = out;
        r.rig.window->SetFieldText("PageDirBox", out);
        r.Click("StartButton");
        // Reached only when Exit failed to end the program.
        std::fprintf(stderr, "run finished\n");
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");

  const std::string index = testing::ReadFile(out + "/fetched.htm");
  EXPECT_NE(index.find("p1.htm"), std::string::npos) << index;
  EXPECT_EQ(index.find("<BR><BR>"), std::string::npos) << index;
  EXPECT_EQ(testing::ReadFile(out + "/badlinks.htm").find("p2.htm"), std::string::npos);
  EXPECT_TRUE(SomeFileHolds(out, "arriving"));
  unsetenv("VOK_EXIT_TEST_DIR");
  delete parent_dir;
}

// A first start without a services file, whose service is not found, ends
// its log with the hint vok-cli gives. The host is sent to a name the
// resolver turns down at once, so that no query leaves the machine; the
// window is wired as the vok program wires it.
TEST(WindowRun, AServiceNotFoundWithoutAServicesFileEndsTheLogWithTheHint) {
  settings::NetworkSettings network;
  network.resolve["altavista.digital.com"] = "not a host name";
  program::LookupRecord lookups;
  program::ProgramCore core(network, [&lookups](const std::string& host, bool found) {
    lookups[host] = lookups[host] || found;
  });
  testing::ScriptedDialogs dialogs;
  WindowEnvironment environment{core.transport, core.table, core.ControllerMaker(), dialogs};
  environment.end_program = [] {};
  environment.run_finished = [&](MainWindow& window) {
    if (const auto hint = program::HintAfterRun(core.table, window.ReadFields().database_name,
                                                network.file, &lookups))
      window.LogMessage(*hint);
  };
  MainWindow window(std::move(environment));
  window.StartUp();
  testing::TempDir dir;
  window.SetFieldText("SearchTextBox", "cats");
  window.SetFieldText("PageDirBox", dir.path() + "/out");
  window.SetFieldText("DatabaseTimeoutBox", "1");
  for (int run = 0; run < 2; ++run) {
    QTest::keyClick(window.findChild<QLineEdit*>(QStringLiteral("SearchTextBox")), Qt::Key_Return);
    const MessageView& log = *window.message_view();
    ASSERT_GT(log.line_count(), 1);
    EXPECT_EQ(log.Line(log.line_count() - 1),
              "no host of Alta Vista could be found: without a services file Vok asks the "
              "services' built-in hosts, which are long gone. Start vok-simulator and point Vok "
              "at it with --resolve or a services.ini, or describe a search service of your own "
              "there (see SERVICES FILE in man vok-cli)")
        << run;
  }
}

}  // namespace
}  // namespace vok::window
