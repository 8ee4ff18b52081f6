// The vok program on a real X server with a window manager: what the
// offscreen platform cannot show. The window's frame and where it lands,
// saved geometry that survives restarts, clicks on option buttons, the
// disabled captions as they are drawn. One Xvfb with openbox serves every
// test; xdotool drives the window like a person would.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/contrast.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "x_session.h"

namespace vok::testing {
namespace {

constexpr int kWaitMs = 20000;
constexpr int kTwipsPerPixel = 15;
// The top edge of a window placed at start-up: 100 twips, to the nearest
// pixel.
constexpr int kStartTop = 7;
// The client area below the menu bar holds the controls; it is this high.
constexpr int kClientAreaHeight = 409;
const QString kTitle = QStringLiteral("Vok database client");

XSession* session = nullptr;

// Starts the session once for all tests, or skips them all with one message
// when its programs are not installed.
class XEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::vector<std::string> missing = XSession::MissingPackages();
    if (!missing.empty()) {
      std::string names;
      for (const std::string& name : missing) names += " " + name;
      GTEST_SKIP() << "no X server to try the window on: the Debian packages" << names
                   << " are not installed (script/install-deps installs them)";
    }
    std::string error;
    session_ = std::make_unique<XSession>();
    ASSERT_TRUE(session_->Start(QString::fromStdString(dir_.path()), &error)) << error;
    session = session_.get();
  }
  void TearDown() override {
    session = nullptr;
    session_.reset();
  }

 private:
  TempDir dir_;
  std::unique_ptr<XSession> session_;
};

// One start of vok on the session's display, with a configuration file and
// a services file of the test's.
class Vok {
 public:
  Vok(const TempDir& dir, const QStringList& extra_arguments = {}) {
    WriteFile(dir.File("services.ini"), "");
    QProcessEnvironment environment = session->Environment();
    environment.insert(QStringLiteral("VOKCONFIG"), QString::fromStdString(dir.File("vok.ini")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(dir.File("xdg")));
    QDir().mkpath(QString::fromStdString(dir.File("runtime")));
    QFile::setPermissions(QString::fromStdString(dir.File("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                       QString::fromStdString(dir.File("runtime")));
    // Under the sanitizers: the X keyboard library that Qt's X platform
    // loads hands strndup a name that is not NUL-terminated within its
    // length, which the strict string check reports. It is not Vok's code;
    // every other check stays on. Likewise the D-Bus library that a
    // message box reaches through Qt keeps a buffer it never frees, which a
    // vok that ends by itself would report as a leak (and list the
    // suppression on standard error, which the checks read).
    if (environment.contains(QStringLiteral("ASAN_OPTIONS"))) {
      environment.insert(QStringLiteral("ASAN_OPTIONS"),
                         environment.value(QStringLiteral("ASAN_OPTIONS")) +
                             QStringLiteral(":strict_string_checks=0:print_suppressions=0"));
      WriteFile(dir.File("leaks.supp"), "leak:libdbus-1.so\n");
      environment.insert(
          QStringLiteral("LSAN_OPTIONS"),
          QStringLiteral("suppressions=") + QString::fromStdString(dir.File("leaks.supp")));
    }
    QStringList arguments{QStringLiteral("--services"),
                          QString::fromStdString(dir.File("services.ini"))};
    arguments += extra_arguments;
    process_ = std::make_unique<ChildProcess>(QStringLiteral(VOK_BINARY_DIR "/src/app/vok"),
                                              arguments, environment);
  }

  // Waits until the window titled title is on the screen; false when it
  // never comes.
  bool WaitForWindow(const QString& title = kTitle) {
    LoopbackServer::WaitUntil(
        [&] {
          if (!process_->Running()) return true;
          window_ = session->FindWindow(process_->pid(), title);
          return !window_.isEmpty();
        },
        kWaitMs);
    return !window_.isEmpty();
  }
  // Waits until the program has ended; its exit status, or -1 when it did
  // not end.
  int WaitForExit() {
    LoopbackServer::WaitUntil([&] { return !process_->Running(); }, kWaitMs);
    return process_->Running() ? -1 : process_->process().exitCode();
  }

  // Waits until the window manager has framed the window and the frame
  // satisfies wanted; the place as it was last seen either way.
  WindowPlace WaitForFrame(const std::function<bool(const WindowPlace&)>& wanted) {
    WindowPlace last;
    LoopbackServer::WaitUntil(
        [&] {
          const std::optional<WindowPlace> place = session->PlaceOf(window_);
          if (!place) return false;
          last = *place;
          return last.frame != last.client && wanted(last);
        },
        kWaitMs);
    return last;
  }

  // Makes the window the active one and gives it the keyboard.
  bool Activate() const {
    return session->Run(QStringLiteral("xdotool"),
                        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window_});
  }
  bool Keys(const QStringList& keys) const {
    QStringList arguments{QStringLiteral("key"), QStringLiteral("--clearmodifiers")};
    return session->Run(QStringLiteral("xdotool"), arguments + keys);
  }
  bool Type(const QString& text) const {
    return session->Run(QStringLiteral("xdotool"), {QStringLiteral("type"), text});
  }
  // A left click at point, in the coordinates of the window's client area
  // (the controls, below the menu bar), and then at once the keys of text.
  bool Click(const QPoint& point, const QString& text = QString()) const {
    const std::optional<WindowPlace> place = session->PlaceOf(window_);
    if (!place) return false;
    const QPoint area(place->client.left(), place->client.bottom() + 1 - kClientAreaHeight);
    const QPoint at = area + point;
    QStringList arguments{QStringLiteral("mousemove"), QString::number(at.x()),
                          QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")};
    if (!text.isEmpty()) arguments += {QStringLiteral("type"), text};
    return session->Run(QStringLiteral("xdotool"), arguments);
  }
  // A click of the middle button at point, in the client area's
  // coordinates: a paste of X's primary selection.
  bool MiddleClick(const QPoint& point) const {
    const std::optional<WindowPlace> place = session->PlaceOf(window_);
    if (!place) return false;
    const QPoint at =
        QPoint(place->client.left(), place->client.bottom() + 1 - kClientAreaHeight) + point;
    return session->Run(QStringLiteral("xdotool"),
                        {QStringLiteral("mousemove"), QString::number(at.x()),
                         QString::number(at.y()), QStringLiteral("click"), QStringLiteral("2")});
  }
  // File > Save configuration, from the keyboard.
  bool Save() const { return Keys({QStringLiteral("alt+f")}) && Keys({QStringLiteral("s")}); }

  const QString& window() const { return window_; }
  // What the program wrote to its standard error so far.
  std::string Errors() { return process_->process().readAllStandardError().toStdString(); }
  void Quit() { process_->Kill(); }

 private:
  std::unique_ptr<ChildProcess> process_;
  QString window_;
};

// The lines of the configuration file once it holds all twenty.
std::vector<std::string> WaitForSavedLines(const TempDir& dir) {
  std::vector<std::string> lines;
  LoopbackServer::WaitUntil(
      [&] {
        const std::string text = ReadFile(dir.File("vok.ini"));
        lines.clear();
        for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
             start = end + 2)
          lines.push_back(text.substr(start, end - start));
        return lines.size() == 20;
      },
      kWaitMs);
  return lines;
}

// The twips of a frame, as lines 1 to 4 write them.
std::vector<std::string> GeometryLines(const QRect& frame) {
  std::vector<std::string> lines;
  for (int pixels : {frame.top(), frame.left(), frame.width(), frame.height()})
    lines.push_back((pixels < 0 ? "" : " ") + std::to_string(pixels * kTwipsPerPixel) + " ");
  return lines;
}

#define REQUIRE_SESSION() \
  if (session == nullptr) GTEST_SKIP() << "no X session"

TEST(RealDisplay, FirstStartPutsTheFrameCentredJustBelowTheTopOfTheScreen) {
  REQUIRE_SESSION();
  TempDir dir;
  Vok vok(dir);
  ASSERT_TRUE(vok.WaitForWindow()) << vok.Errors();
  const QRect screen = session->screen();
  const auto centred = [&](const QRect& frame) {
    return frame.left() == (screen.width() - frame.width()) / 2;
  };
  const WindowPlace place = vok.WaitForFrame(
      [&](const WindowPlace& p) { return p.frame.top() == kStartTop && centred(p.frame); });
  // The title bar is on the screen, the frame's top edge where it should be.
  EXPECT_EQ(place.frame.top(), kStartTop);
  EXPECT_TRUE(centred(place.frame)) << place.frame.left() << " " << place.frame.width();
  EXPECT_GT(place.client.top(), place.frame.top());
  EXPECT_TRUE(screen.contains(place.frame));

  // The window asks the window manager for no Maximize: its Motif hints
  // name their functions (flag 1 of the first number) and the functions
  // (the second number) leave maximize (16) out; with "all" (1) among them
  // the bits named are those left out.
  QByteArray hints;
  ASSERT_TRUE(session->Run(QStringLiteral("xprop"),
                           {QStringLiteral("-id"), vok.window(), QStringLiteral("_MOTIF_WM_HINTS")},
                           &hints));
  const QList<QByteArray> fields = hints.mid(hints.indexOf('=') + 1).trimmed().split(',');
  ASSERT_GE(fields.size(), 2) << hints.toStdString();
  bool ok = false;
  const unsigned flags = fields[0].trimmed().toUInt(&ok, 0);
  ASSERT_TRUE(ok) << hints.toStdString();
  const unsigned functions = fields[1].trimmed().toUInt(&ok, 0);
  ASSERT_TRUE(ok) << hints.toStdString();
  const bool maximize = (flags & 1u) == 0 || ((functions & 1u) != 0) != ((functions & 16u) != 0);
  EXPECT_FALSE(maximize) << hints.toStdString();
}

TEST(RealDisplay, AClickOnFiftyIsSavedAsOptionOneAndTheFocusGoesBackToTheSearchField) {
  REQUIRE_SESSION();
  TempDir dir;
  Vok vok(dir);
  ASSERT_TRUE(vok.WaitForWindow()) << vok.Errors();
  vok.WaitForFrame([](const WindowPlace&) { return true; });
  ASSERT_TRUE(vok.Activate());
  // "50": the second Max Links option, 6600 and 720 twips into the client
  // area, 33 by 13 pixels; its caption begins right of the circle.
  // What is typed right after it goes to the search field.
  ASSERT_TRUE(vok.Click(QPoint(440 + 24, 48 + 6), QStringLiteral("abc")));
  ASSERT_TRUE(vok.Save());
  const std::vector<std::string> lines = WaitForSavedLines(dir);
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[12], " 1 ");
  EXPECT_EQ(lines[5], "abc");
}

TEST(RealDisplay, SaveAndRestartWritesTheSameFourGeometryNumbersEveryTime) {
  REQUIRE_SESSION();
  TempDir dir;
  std::vector<std::string> saved;
  for (int start = 1; start <= 4; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    Vok vok(dir);
    ASSERT_TRUE(vok.WaitForWindow()) << vok.Errors();
    // From the second start on, the frame comes back where it was saved.
    const WindowPlace place = vok.WaitForFrame([&](const WindowPlace& p) {
      return saved.empty() ? p.frame.top() == kStartTop : GeometryLines(p.frame) == saved;
    });
    EXPECT_GE(place.frame.top(), 0);
    EXPECT_TRUE(session->screen().contains(place.frame));
    if (!saved.empty()) {
      EXPECT_EQ(GeometryLines(place.frame), saved);
    }
    // A save after the file was read writes it anew.
    QFile::remove(QString::fromStdString(dir.File("vok.ini")));
    ASSERT_TRUE(vok.Activate());
    ASSERT_TRUE(vok.Save());
    const std::vector<std::string> lines = WaitForSavedLines(dir);
    ASSERT_EQ(lines.size(), 20u);
    const std::vector<std::string> geometry(lines.begin(), lines.begin() + 4);
    if (saved.empty()) {
      EXPECT_EQ(geometry, GeometryLines(place.frame));
      saved = geometry;
    } else {
      EXPECT_EQ(geometry, saved);
    }
    vok.Quit();
  }
}

// The darkest pixel within area of picture, in the coordinates of the client
// area (the picture is the whole window inside its frame, menu bar
// included).
std::uint32_t Darkest(const Picture& picture, const QRect& area) {
  const int top = picture.height - kClientAreaHeight;
  const auto level = [](std::uint32_t c) {
    return (c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF);
  };
  std::uint32_t darkest = 0xFFFFFF;
  for (int y = std::max(area.top() + top, 0);
       y <= std::min(area.bottom() + top, picture.height - 1); ++y) {
    for (int x = std::max(area.left(), 0); x <= std::min(area.right(), picture.width - 1); ++x) {
      if (level(picture.At(x, y)) < level(darkest)) darkest = picture.At(x, y);
    }
  }
  return darkest;
}

TEST(RealDisplay, CaptionsOfTheDisabledFramesStayLegibleDuringARun) {
  REQUIRE_SESSION();
  // A service that takes the connection and never answers keeps the run
  // going, the input frames disabled.
  LoopbackServer service(Reply::Stall(), 60000);
  ASSERT_TRUE(service.Listening());
  TempDir dir;
  Vok vok(dir, {QStringLiteral("--port"), QString::number(service.port()),
                QStringLiteral("--resolve"), QStringLiteral("altavista.digital.com=127.0.0.1")});
  ASSERT_TRUE(vok.WaitForWindow()) << vok.Errors();
  vok.WaitForFrame([](const WindowPlace&) { return true; });
  ASSERT_TRUE(vok.Activate());
  ASSERT_TRUE(vok.Type(QStringLiteral("offline")));
  ASSERT_TRUE(vok.Keys({QStringLiteral("Return")}));
  ASSERT_TRUE(LoopbackServer::WaitUntil([&] { return service.connections() > 0; }, kWaitMs));

  // Captions in the client area, in pixels: frame titles and labels.
  struct Caption {
    const char* name;
    QRect area;
  };
  const Caption captions[] = {
      {"Search", {24, 16, 40, 14}},      {"For:", {40, 72, 25, 17}},
      {"Skip links", {24, 112, 60, 14}}, {"From:", {32, 128, 33, 17}},
      {"Max Links", {432, 16, 60, 14}},  {"50", {457, 48, 16, 13}},
      {"Timeouts", {200, 248, 55, 14}},  {"Pages:", {208, 296, 41, 17}},
  };
  constexpr std::uint32_t kGrey = 0xC0C0C0;
  // The run disables the frames and repaints them at its own pace: wait
  // until the captions are drawn dimmed, no longer black.
  std::optional<Picture> picture;
  const bool dimmed = LoopbackServer::WaitUntil(
      [&] {
        picture = session->Grab(vok.window());
        if (!picture) return false;
        return std::all_of(std::begin(captions), std::end(captions), [&](const Caption& c) {
          return Contrast(Darkest(*picture, c.area), kGrey) < 7;
        });
      },
      kWaitMs);
  ASSERT_TRUE(picture.has_value());
  EXPECT_TRUE(dimmed) << "the captions never looked disabled";
  for (const Caption& c : captions) {
    EXPECT_GT(Contrast(Darkest(*picture, c.area), kGrey), 3.0) << c.name;
  }
}

TEST(RealDisplay, AServicesFileThatCannotBeRunIsShownInAMessageBox) {
  REQUIRE_SESSION();
  TempDir dir;
  WriteFile(dir.File("bad.ini"), "[network]\nport=0\n");
  // The later --services is the one read.
  Vok vok(dir, {QStringLiteral("--services"), QString::fromStdString(dir.File("bad.ini"))});
  ASSERT_TRUE(vok.WaitForWindow(QStringLiteral("Vok"))) << vok.Errors();
  const std::optional<Picture> box = session->Grab(vok.window());
  ASSERT_TRUE(box.has_value());
  EXPECT_GT(box->width, 200);
  ASSERT_TRUE(vok.Activate());
  ASSERT_TRUE(vok.Keys({QStringLiteral("Return")}));
  EXPECT_EQ(vok.WaitForExit(), 2);
  EXPECT_EQ(vok.Errors(), "vok: The services settings file \"" + dir.File("bad.ini") +
                              "\" has a bad value for network/port: 0\n");
}

TEST(RealDisplay, AMiddleClickPastesTheSelectionThroughTheFieldsRules) {
  REQUIRE_SESSION();
  TempDir dir;
  Vok vok(dir);
  ASSERT_TRUE(vok.WaitForWindow()) << vok.Errors();
  vok.WaitForFrame([](const WindowPlace&) { return true; });
  ASSERT_TRUE(vok.Activate());
  // The log's two lines, that the configuration file could not be opened
  // and why, selected whole: the window offers them as the primary
  // selection.
  ASSERT_TRUE(vok.Click(QPoint(100, 360)));
  ASSERT_TRUE(vok.Keys({QStringLiteral("ctrl+a")}));
  // The digit field From refuses it; the search field takes it, its line
  // break turned into a blank.
  ASSERT_TRUE(vok.MiddleClick(QPoint(96, 138)));
  ASSERT_TRUE(vok.MiddleClick(QPoint(100, 81)));
  ASSERT_TRUE(vok.Save());
  const std::vector<std::string> lines = WaitForSavedLines(dir);
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[5], "Could not open configuration file \"" + dir.File("vok.ini") +
                          "\" No such file or directory");
  EXPECT_EQ(lines[6], "");
}

}  // namespace
}  // namespace vok::testing

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new vok::testing::XEnvironment);
  return RUN_ALL_TESTS();
}
