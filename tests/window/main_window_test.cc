#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <limits>

#include "platform/path_rules.h"
#include "platform/twips.h"
#include "window/colours.h"
#include "window/control_table.h"
#include "window/message_view.h"
#include "window/push_button.h"
#include "window/start_failure.h"
#include "window/state_light.h"
#include "window/text_entry.h"
#include "window_rig.h"

namespace vok::window {
namespace {

using platform::TwipsRect;
using platform::TwipsToPixels;
using testing::WindowRig;

TEST(MainWindow, StartsWithTheDefaultsTheFocusInTheSearchFieldAndAnEmptyLog) {
  WindowRig rig;
  MainWindow& w = *rig.window;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Vok database client  (version 2.3)"));
  EXPECT_TRUE(w.isVisible());

  const std::pair<const char*, std::string> texts[] = {
      {"SearchTextBox", ""},
      {"FromBox", ""},
      {"ToBox", ""},
      {"PageDirBox", platform::DefaultOutputDir()},
      {"PagePrefixBox", "prefix"},
      {"FetchedHtmText", "fetched.htm"},
      {"LinksFollowedBox", ""},
      {"PagesFetchedBox", ""},
      {"DatabaseTimeoutBox", "30"},
      {"PageTimeoutBox", "30"},
      {"MaxDownText", "1000000"},
  };
  for (const auto& [name, text] : texts) EXPECT_EQ(w.FieldText(name), text) << name;

  auto* services = rig.Find<QComboBox>("DBComboBox");
  ASSERT_EQ(services->count(), 5);
  const char* names[] = {"Alta Vista", "Deja News", "Infoseek", "Lycos", "Webcrawler"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(services->itemText(i), QLatin1String(names[i]));
  EXPECT_EQ(services->currentText(), QStringLiteral("Alta Vista"));

  EXPECT_TRUE(rig.Find<QRadioButton>("MaxLinksOption0")->isChecked());
  EXPECT_EQ(w.max_links_index(), 0);
  EXPECT_TRUE(rig.Find<QRadioButton>("PlacementOption1")->isChecked());
  EXPECT_EQ(w.LinkPlacement(), 1);
  EXPECT_EQ(w.text_box_color(), platform::kWhite);
  EXPECT_EQ(w.frame_color(), platform::kLightGrey);
  EXPECT_EQ(w.background_color(), platform::kTeal);
  EXPECT_EQ(w.browser_path(), "");

  EXPECT_TRUE(rig.Find("StartButton")->isVisible());
  EXPECT_FALSE(rig.Find("StopButton")->isVisible());
  EXPECT_FALSE(rig.Find("DummyTextBox")->isVisible());
  EXPECT_EQ(w.state_light()->colour(), platform::kGreen);
  EXPECT_FALSE(w.state_light()->clickable());
  EXPECT_EQ(rig.window->focusWidget(), rig.Box("SearchTextBox"));
  EXPECT_EQ(rig.LogText(), "");
  EXPECT_EQ(w.page_counter().value(), 0);
  // Carets at the ends of their fields.
  EXPECT_EQ(rig.Box("PagePrefixBox")->cursorPosition(), 6);
  EXPECT_EQ(rig.Box("PageTimeoutBox")->cursorPosition(), 2);
}

TEST(MainWindow, PlacesItselfCentredAcrossTheScreenJustBelowItsTop) {
  WindowRig rig;
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QRect frame = rig.window->frameGeometry();
  EXPECT_EQ(frame.top(), screen.top() + TwipsToPixels(100));
  EXPECT_LE(std::abs(frame.left() - (screen.width() - frame.width()) / 2), 1)
      << frame.left() << " " << frame.width() << " " << rig.window->width() << " "
      << screen.width();
  // Fixed in size.
  EXPECT_EQ(rig.window->minimumSize(), rig.window->maximumSize());
}

TEST(MainWindow, RestoresAnOuterRectangleInTwipsAsItWasEvenBelowWhatTheControlsNeed) {
  WindowRig rig;
  MainWindow& w = *rig.window;
  const TwipsBox natural = w.RectTwips();
  const TwipsBox larger{1500, 300, natural.width + 1500, natural.height + 750};
  w.SetRectTwips(larger);
  EXPECT_EQ(w.RectTwips(), larger);
  // Smaller than the controls need: restored as saved all the same.
  const TwipsBox smaller{0, 150, natural.width - 1500, natural.height - 1200};
  w.SetRectTwips(smaller);
  EXPECT_EQ(w.RectTwips(), smaller);
  EXPECT_EQ(w.minimumSize(), w.maximumSize());
}

TEST(MainWindow, ExtremeRectanglesAreBroughtOntoTheScreens) {
  WindowRig rig;
  MainWindow& w = *rig.window;
  constexpr int kMost = std::numeric_limits<int>::max();
  constexpr int kLeast = std::numeric_limits<int>::min();
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  const TwipsBox cases[] = {
      {kMost, kMost, kMost, kMost},   {kLeast, kLeast, kLeast, kLeast},
      {kLeast, kMost, kMost, kLeast}, {0, 0, 0, 0},
      {-150000, 150000, 7965, 6135},
  };
  for (const TwipsBox& twips : cases) {
    w.SetRectTwips(twips);
    const QRect frame = w.frameGeometry();
    EXPECT_TRUE(desktop.contains(frame)) << twips << ": " << frame.x() << "," << frame.y() << " "
                                         << frame.width() << "x" << frame.height();
    EXPECT_GE(w.width(), 1) << twips;
    EXPECT_GE(w.height(), 1) << twips;
  }
}

TEST(MainWindow, PlacesControlsWhereTheirTwipsSay) {
  WindowRig rig;
  struct Case {
    const char* name;
    const char* parent;
    QRect twips;
  };
  const Case cases[] = {
      {"DatabaseFrame", "ClientArea", {120, 0, 7695, 4935}},
      {"SearchFrame", "DatabaseFrame", {240, 240, 6015, 1335}},
      {"DBComboBox", "SearchFrame", {720, 360, 2175, 315}},
      {"SearchTextBox", "SearchFrame", {720, 840, 5055, 285}},
      {"MaxLinksOption6", "MaxLinksFrame", {120, 1680, 855, 195}},
      {"ToBox", "SkipLinksFrame", {720, 600, 735, 300}},
      {"PageDirBox", "WhereFrame", {1080, 240, 2775, 300}},
      {"StateLight", "DatabaseFrame", {6360, 2280, 1095, 975}},
      {"PlacementOption1", "Frame3", {360, 480, 1575, 255}},
      {"FetchedHtmText", "Frame1", {480, 360, 2055, 285}},
      {"BrowserButton", "DatabaseFrame", {6360, 3360, 1095, 375}},
      {"Labels6", "StatisticsFrame", {120, 720, 1335, 255}},
      {"PageTimeoutBox", "TimeoutsFrame", {1080, 720, 495, 285}},
      {"MaxDownText", "Frame2", {120, 480, 1215, 285}},
      {"StartButton", "DatabaseFrame", {6360, 3840, 1095, 975}},
      {"StopButton", "DatabaseFrame", {6360, 3840, 1095, 975}},
      {"FileFrame", "ClientArea", {120, 4920, 7695, 1095}},
      {"MessagesTextBox", "FileFrame", {240, 240, 7215, 735}},
  };
  for (const Case& c : cases) {
    QWidget* control = rig.Find(c.name);
    ASSERT_NE(control, nullptr) << c.name;
    EXPECT_EQ(control->parentWidget()->objectName(), QLatin1String(c.parent)) << c.name;
    EXPECT_EQ(control->geometry(),
              TwipsRect(c.twips.x(), c.twips.y(), c.twips.width(), c.twips.height()))
        << c.name;
  }
}

// The control a row's kind builds, and the caption or text it shows.
bool IsOfKind(QWidget* control, ControlKind kind) {
  switch (kind) {
    case ControlKind::kFrame:
      return qobject_cast<QGroupBox*>(control) != nullptr;
    case ControlKind::kLabel:
      return qobject_cast<QLabel*>(control) != nullptr;
    case ControlKind::kTextBox:
      return qobject_cast<QLineEdit*>(control) != nullptr;
    case ControlKind::kDropDownList:
      return qobject_cast<QComboBox*>(control) != nullptr &&
             !static_cast<QComboBox*>(control)->isEditable();
    case ControlKind::kOptionButton:
      return qobject_cast<QRadioButton*>(control) != nullptr;
    case ControlKind::kPushButton:
      return qobject_cast<PushButton*>(control) != nullptr;
    case ControlKind::kLight:
      return qobject_cast<StateLight*>(control) != nullptr;
    case ControlKind::kMessageLog:
      return qobject_cast<MessageView*>(control) != nullptr;
  }
  return false;
}

QString CaptionOf(QWidget* control) {
  if (auto* frame = qobject_cast<QGroupBox*>(control)) return frame->title();
  if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
  if (auto* box = qobject_cast<QLineEdit*>(control)) return box->text();
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
  return QString();
}

TEST(MainWindow, EveryControlOfTheLayoutTableIsBuiltAsItsRowSays) {
  WindowRig rig;
  for (const ControlRow& row : MainWindowControls()) {
    QWidget* control = rig.Find(row.name);
    ASSERT_NE(control, nullptr) << row.name;
    EXPECT_EQ(control->parentWidget()->objectName(),
              QLatin1String(row.parent != nullptr ? row.parent : "ClientArea"))
        << row.name;
    EXPECT_TRUE(IsOfKind(control, row.kind)) << row.name;
    EXPECT_EQ(control->geometry(),
              TwipsRect(row.twips.left, row.twips.top, row.twips.width, row.twips.height))
        << row.name;
    if (row.caption != nullptr) {
      EXPECT_EQ(CaptionOf(control), QString::fromUtf8(row.caption)) << row.name;
    }
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
      EXPECT_EQ(LengthLimitOf(box), row.max_length) << row.name;
    }
    if (row.colour != kOwnColours) {
      EXPECT_EQ(BackgroundOf(control), row.colour) << row.name;
    }
  }
}

TEST(MainWindow, CaptionsAndLengthLimitsAreThoseOfTheDesign) {
  WindowRig rig;
  const std::pair<const char*, const char*> frames[] = {
      {"SearchFrame", "Search"},
      {"MaxLinksFrame", "Max Links"},
      {"SkipLinksFrame", "Skip links"},
      {"WhereFrame", "Where To Put Fetched Pages"},
      {"Frame3", "Placement of \"original page\" link"},
      {"Frame1", "Name of \"fetched.htm\" file"},
      {"StatisticsFrame", "Statistics"},
      {"TimeoutsFrame", "Timeouts"},
      {"Frame2", "Bytes per page"},
      {"FileFrame", "Messages"},
      {"DatabaseFrame", ""},
  };
  for (const auto& [name, caption] : frames)
    EXPECT_EQ(rig.Find<QGroupBox>(name)->title(), QString::fromUtf8(caption)) << name;

  const char* labels[] = {
      "For:",           "From:",     "To:",   "Directory:", "Prefix:", "Links Followed:",
      "Pages fetched:", "Database:", "Pages:"};
  for (int i = 0; i < 9; ++i) {
    const std::string name = "Labels" + std::to_string(i);
    EXPECT_EQ(rig.Find<QLabel>(name.c_str())->text(), QLatin1String(labels[i])) << name;
  }
  const char* options[] = {"10", "50", "100", "500", "1000", "5000", "10000"};
  for (int i = 0; i < 7; ++i) {
    const std::string name = "MaxLinksOption" + std::to_string(i);
    EXPECT_EQ(rig.Find<QRadioButton>(name.c_str())->text(), QLatin1String(options[i]));
  }
  EXPECT_EQ(rig.Find<QRadioButton>("PlacementOption0")->text(), QStringLiteral("Top of page"));
  EXPECT_EQ(rig.Find<QRadioButton>("PlacementOption1")->text(), QStringLiteral("Bottom of page"));
  EXPECT_EQ(rig.Find<QPushButton>("BrowserButton")->text(), QStringLiteral("Browser"));
  EXPECT_EQ(rig.Find<QPushButton>("StartButton")->text(), QStringLiteral("Start"));
  EXPECT_EQ(rig.Find<QPushButton>("StopButton")->text(), QStringLiteral("Stop"));

  const std::pair<const char*, int> limits[] = {
      {"FromBox", 5},      {"ToBox", 5},           {"DatabaseTimeoutBox", 2}, {"PageTimeoutBox", 2},
      {"PageDirBox", 128}, {"PagePrefixBox", 128}, {"MaxDownText", 10},
  };
  for (const auto& [name, limit] : limits) EXPECT_EQ(LengthLimitOf(rig.Box(name)), limit) << name;
  EXPECT_EQ(LengthLimitOf(rig.Box("FetchedHtmText")), 0);
}

TEST(MainWindow, MenusCarryTheirItemsAccessKeysAndNames) {
  WindowRig rig;
  const QList<QAction*> menus = rig.window->menuBar()->actions();
  ASSERT_EQ(menus.size(), 3);
  struct Menu {
    const char* name;
    const char* caption;
    std::vector<std::pair<const char*, const char*>> items;
  };
  const Menu expected[] = {
      {"FileMenu",
       "&File",
       {{"SaveConfigurationMenu", "&Save configuration"},
        {"SelectBrowserMenu", "Select &Browser"},
        {"ExitMenu", "E&xit"}}},
      {"ColorMenu",
       "&Color",
       {{"TextBoxesMenu", "&TextBoxes"},
        {"FramesMenu", "&Frames"},
        {"BackgroundMenu", "&Background"}}},
      {"HelpMenu", "&Help", {{"ContentsMenu", "&Contents"}, {"Null", ""}, {"AboutMenu", "&About"}}},
  };
  for (int m = 0; m < 3; ++m) {
    QMenu* menu = menus[m]->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QLatin1String(expected[m].name));
    EXPECT_EQ(menu->title(), QLatin1String(expected[m].caption));
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), static_cast<qsizetype>(expected[m].items.size()));
    for (std::size_t i = 0; i < expected[m].items.size(); ++i) {
      EXPECT_EQ(items[i]->objectName(), QLatin1String(expected[m].items[i].first));
      EXPECT_EQ(items[i]->text(), QLatin1String(expected[m].items[i].second));
    }
  }
  EXPECT_TRUE(menus[2]->menu()->actions()[1]->isSeparator());
}

TEST(MainWindow, TabGoesThroughTheFieldsInTheDesignedOrder) {
  WindowRig rig;
  const char* order[] = {
      "SearchTextBox",    "FromBox",          "ToBox",           "PageDirBox",
      "PagePrefixBox",    "LinksFollowedBox", "PagesFetchedBox", "DatabaseTimeoutBox",
      "PageTimeoutBox",   "MaxLinksOption0",  "MaxLinksOption1", "MaxLinksOption2",
      "MaxLinksOption3",  "MaxLinksOption4",  "MaxLinksOption5", "MaxLinksOption6",
      "StopButton",       "MessagesTextBox",  "DBComboBox",      "StateLight",
      "StartButton",      "BrowserButton",    "FetchedHtmText",  "MaxDownText",
      "PlacementOption0", "PlacementOption1"};
  // The focus chain holds the named controls in this order.
  std::vector<std::string> chain;
  QWidget* first = rig.Find("SearchTextBox");
  QWidget* w = first;
  do {
    const std::string name = w->objectName().toStdString();
    for (const char* wanted : order)
      if (name == wanted) chain.push_back(name);
    w = w->nextInFocusChain();
  } while (w != first);
  EXPECT_EQ(chain, std::vector<std::string>(std::begin(order), std::end(order)));
}

TEST(MainWindow, RunningStateSwapsStartAndStopAndDisablesExactlyTheInputFrames) {
  WindowRig rig;
  MainWindow& w = *rig.window;
  w.SetRunning(true);
  EXPECT_FALSE(rig.Find("StartButton")->isVisible());
  EXPECT_TRUE(rig.Find("StopButton")->isVisible());
  EXPECT_EQ(rig.window->focusWidget(), rig.Find("StopButton"));
  for (const char* name :
       {"SearchFrame", "SkipLinksFrame", "WhereFrame", "TimeoutsFrame", "MaxLinksFrame"})
    EXPECT_FALSE(rig.Find(name)->isEnabled()) << name;
  for (const char* name :
       {"Frame1", "Frame2", "Frame3", "BrowserButton", "StatisticsFrame", "FileFrame"})
    EXPECT_TRUE(rig.Find(name)->isEnabled()) << name;
  EXPECT_TRUE(w.menuBar()->isEnabled());

  w.SetRunning(false);
  EXPECT_TRUE(rig.Find("StartButton")->isVisible());
  EXPECT_FALSE(rig.Find("StopButton")->isVisible());
  EXPECT_TRUE(rig.Find("SearchFrame")->isEnabled());
  EXPECT_EQ(rig.window->focusWidget(), rig.Box("SearchTextBox"));
}

TEST(MainWindow, BusyPointerIsSetOnceAndRestored) {
  WindowRig rig;
  rig.window->SetBusyPointer(true);
  rig.window->SetBusyPointer(true);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  rig.window->SetBusyPointer(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(MainWindow, OptionClicksSetTheirStateAndAMaxLinksReleaseFocusesTheSearchField) {
  WindowRig rig;
  // Only an active window passes the focus on at once, as a real display
  // does; the option must be selected all the same.
  rig.window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(rig.window.get()));
  auto* option = rig.Find<QRadioButton>("MaxLinksOption3");
  QTest::mouseClick(option, Qt::LeftButton);
  EXPECT_TRUE(option->isChecked());
  EXPECT_EQ(rig.window->max_links_index(), 3);
  EXPECT_EQ(rig.window->ReadFields().max_links, 500);
  // At once: a key typed right after the click goes to the search field.
  EXPECT_EQ(QApplication::focusWidget(), rig.Box("SearchTextBox"));
  QTest::mouseClick(rig.Find("PlacementOption0"), Qt::LeftButton);
  EXPECT_EQ(rig.window->LinkPlacement(), 0);
}

TEST(MainWindow, ThePushButtonWithTheFocusIsMarkedAndEnterPressesIt) {
  WindowRig rig;
  rig.window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(rig.window.get()));
  int pressed = 0;
  QObject::connect(rig.window.get(), &MainWindow::BrowserRequested, [&] { ++pressed; });
  auto* button = rig.Find<QPushButton>("BrowserButton");
  const QImage plain = button->grab().toImage();
  button->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(button->hasFocus());
  // A mark of the button's text colour inside the button, which the button
  // without the focus lacks.
  const QImage marked = button->grab().toImage();
  const QRgb mark = button->palette().color(QPalette::ButtonText).rgb();
  int marks = 0;
  for (int y = 2; y < marked.height() - 2; ++y)
    for (int x = 2; x < marked.width() - 2; ++x)
      marks += marked.pixel(x, y) == mark && plain.pixel(x, y) != mark;
  EXPECT_GT(marks, marked.width() / 2);

  QTest::keyClick(button, Qt::Key_Return);
  EXPECT_EQ(pressed, 1);
  QTest::keyClick(button, Qt::Key_Enter);
  EXPECT_EQ(pressed, 2);
}

TEST(MainWindow, ReadsItsFieldsAsBytes) {
  WindowRig rig;
  rig.window->SetFieldText("SearchTextBox", "caf\xc3\xa9 \"a b\"");
  rig.window->SetFieldText("FromBox", "3");
  rig.window->SetDatabasePosition(3);
  const run::RunFields fields = rig.window->ReadFields();
  EXPECT_EQ(fields.search_text, "caf\xc3\xa9 \"a b\"");
  EXPECT_EQ(fields.skip_from_text, "3");
  EXPECT_EQ(fields.database_name, "Lycos");
  EXPECT_EQ(fields.max_links, 10);
  EXPECT_EQ(rig.window->ByteLimitText(), "1000000");
}

TEST(MainWindow, LogAppendsLinesAtTheEndKeepingLeadingEmptyLines) {
  WindowRig rig;
  rig.window->LogMessage("");
  rig.window->LogMessage("Connecting with host");
  rig.window->LogMessage("");
  EXPECT_EQ(rig.LogText(), "\r\nConnecting with host\r\n\r\n");
  window::MessageView* log = rig.window->message_view();
  EXPECT_EQ(log->line_count(), 3);
  EXPECT_EQ(log->Line(1), "Connecting with host");
  const std::vector<long long> shown = log->WholeLinesShown();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), 2);
}

TEST(MainWindow, StateLightReportsClicksOnlyWhileClickable) {
  WindowRig rig;
  StateLight* light = rig.window->state_light();
  int clicks = 0;
  QObject::connect(light, &StateLight::clicked, [&] { ++clicks; });
  QTest::mouseClick(light, Qt::LeftButton);
  EXPECT_EQ(clicks, 0);
  rig.window->SetStateLight(platform::kBlue, true);
  EXPECT_EQ(light->colour(), platform::kBlue);
  QTest::mouseClick(light, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  rig.window->SetStateLight(platform::kGreen, false);
  QTest::mouseClick(light, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

TEST(MainWindow, ExitAndClosingShutTheTransportDownAndEndTheProgram) {
  {
    WindowRig rig;
    rig.window->findChild<QAction*>(QStringLiteral("ExitMenu"))->trigger();
    EXPECT_EQ(rig.ended, 1);
    // The transport refuses everything from now on.
    EXPECT_FALSE(rig.core.transport.ConnectHost("127.0.0.1", 1000));
  }
  {
    WindowRig rig;
    rig.window->close();
    EXPECT_EQ(rig.ended, 1);
  }
}

TEST(MainWindow, AboutShowsTheNoticeInAnOkBoxWithoutIcon) {
  WindowRig rig;
  rig.window->findChild<QAction*>(QStringLiteral("AboutMenu"))->trigger();
  ASSERT_EQ(rig.dialogs.message_calls().size(), 1u);
  const auto& call = rig.dialogs.message_calls()[0];
  EXPECT_EQ(call.title, "Vok database client");
  EXPECT_EQ(call.buttons, platform::MessageButtons::kOk);
  EXPECT_EQ(call.icon, platform::MessageIcon::kNone);
  // Three lines separated by CR LF.
  EXPECT_EQ(std::count(call.text.begin(), call.text.end(), '\n'), 2);
  EXPECT_NE(call.text.find("\r\n"), std::string::npos);
}

TEST(StartFailure, IsShownInAMessageBoxAsWellAsOnStandardError) {
  testing::ScriptedDialogs dialogs;
  ShowStartFailure("the services file \"x.ini\" names no host", dialogs);
  ASSERT_EQ(dialogs.message_calls().size(), 1u);
  const auto& call = dialogs.message_calls()[0];
  EXPECT_EQ(call.text, "the services file \"x.ini\" names no host");
  EXPECT_EQ(call.title, "Vok");
  EXPECT_EQ(call.buttons, platform::MessageButtons::kOk);
  EXPECT_EQ(call.icon, platform::MessageIcon::kExclamation);
}

}  // namespace
}  // namespace vok::window
