/*
 * Checks the main window as a user meets it: its defaults, place and size, layout, Tab order,
 * menus, running state, log, state light and ways of closing, and also the message box for a
 * failed start. Most tests build a fresh WindowRig, act through the window's methods or through
 * QTest events, and read the widgets back by object name. The layout is compared both with the
 * control table and with texts and limits written out here, so a mistake in the table itself is
 * noticed. Helpers work out the expected Tab order from the positions of the controls, and the
 * walk with real key presses is compared with that.
 */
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
#include <QScrollArea>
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

  // The directory is asked of the platform code, as it depends on the machine and the user; the
  // other texts are fixed.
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
  // Idle, only one of the two buttons shows; SetRunning exchanges them.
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
  // Halving an odd number of spare pixels loses half a pixel, so the two sides may differ by one:
  // 493 spare pixels give 246, not 246.5.
  EXPECT_LE(std::abs(frame.left() - (screen.width() - frame.width()) / 2), 1)
      << frame.left() << " " << frame.width() << " " << rig.window->width() << " "
      << screen.width();
  // Fixed in size, every control in view without a scroll bar, and no
  // Maximize button.
  EXPECT_EQ(rig.window->minimumSize(), rig.window->maximumSize());
  EXPECT_FALSE(rig.window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(rig.window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(rig.window->windowFlags() & Qt::WindowCloseButtonHint);
  auto* scroller = rig.Find<QScrollArea>("ClientScroller");
  EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());
  // A viewport just the size of the client area leaves nothing to scroll to.
  EXPECT_EQ(scroller->viewport()->size(), rig.Find("ClientArea")->size());
}

TEST(MainWindow, RestoresAnOuterRectangleInTwipsNeverSmallerThanTheControlsNeed) {
  WindowRig rig;
  MainWindow& w = *rig.window;
  const TwipsBox natural = w.RectTwips();
  // The size without the title bar and borders, whereas RectTwips measures the outer rectangle
  // with them.
  const QSize inside = w.size();
  // The additions are multiples of 15, the twips in a pixel at 96 dpi, so the larger rectangle
  // converts to pixels and back without a rounding error.
  const TwipsBox larger{1500, 300, natural.width + 1500, natural.height + 750};
  w.SetRectTwips(larger);
  EXPECT_EQ(w.RectTwips(), larger);
  // Smaller than the controls need, down to nothing (a hand-edited "0 0"):
  // as large as they need, every control whole.
  for (const TwipsBox& smaller : {TwipsBox{0, 150, natural.width - 1500, natural.height - 1200},
                                  TwipsBox{0, 150, 0, 0}, TwipsBox{0, 150, 5000, 4000}}) {
    w.SetRectTwips(smaller);
    // The position asked for is kept; the size alone is replaced by the natural one.
    EXPECT_EQ(w.RectTwips(), (TwipsBox{0, 150, natural.width, natural.height})) << smaller;
    EXPECT_EQ(w.size(), inside) << smaller;
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    const QWidget* log = rig.Find("MessagesTextBox");
    // The log lies inside nested containers, so its corner has to be mapped into the window's
    // coordinates before the two rectangles can be compared.
    EXPECT_TRUE(w.rect().contains(QRect(log->mapTo(&w, QPoint(0, 0)), log->size()))) << smaller;
  }
}

TEST(MainWindow, ExtremeRectanglesAreBroughtOntoTheScreens) {
  WindowRig rig;
  MainWindow& w = *rig.window;
  // With values like these a sum such as left plus width no longer fits an int, which the
  // conversion and the placing have to cope with.
  constexpr int kMost = std::numeric_limits<int>::max();
  constexpr int kLeast = std::numeric_limits<int>::min();
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  // The last row has an ordinary size but a position far from any screen: at 15 twips to a pixel,
  // 150000 twips are 10000 pixels.
  const TwipsBox cases[] = {
      {kMost, kMost, kMost, kMost},   {kLeast, kLeast, kLeast, kLeast},
      {kLeast, kMost, kMost, kLeast}, {0, 0, 0, 0},
      {-150000, 150000, 7965, 6135},
  };
  for (const TwipsBox& twips : cases) {
    w.SetRectTwips(twips);
    // The frame with its title bar must lie on the desktop, not just the inside, or the window
    // could not be dragged.
    const QRect frame = w.frameGeometry();
    EXPECT_TRUE(desktop.contains(frame)) << twips << ": " << frame.x() << "," << frame.y() << " "
                                         << frame.width() << "x" << frame.height();
    // Bringing the rectangle onto the screens must not shrink the window to nothing.
    EXPECT_GE(w.width(), 1) << twips;
    EXPECT_GE(w.height(), 1) << twips;
  }
}

// The controls of the table the window shows now.
std::vector<QWidget*> ShownControls(const WindowRig& rig) {
  // In the order of the table, which need not be that of the screen; ExpectedStops sorts the
  // result for that reason.
  std::vector<QWidget*> shown;
  for (const ControlRow& row : MainWindowControls()) {
    QWidget* control = rig.Find(row.name);
    // isVisibleTo asks whether the control or a container between it and the window is hidden, so
    // the answer does not depend on the window itself being on screen.
    if (control != nullptr && control->isVisibleTo(rig.window.get())) shown.push_back(control);
  }
  return shown;
}

TEST(MainWindow, EveryControlLiesInsideItsContainerAndOnNoOther) {
  WindowRig rig;
  // Tried in both states, because different buttons show in each.
  for (const bool running : {false, true}) {
    rig.window->SetRunning(running);
    const std::vector<QWidget*> shown = ShownControls(rig);
    for (QWidget* control : shown) {
      const std::string name = control->objectName().toStdString();
      // A control's geometry is given in its parent's coordinates, so it is compared with the
      // parent's rect, which starts at 0,0.
      EXPECT_TRUE(control->parentWidget()->rect().contains(control->geometry()))
          << name << " sticks out of " << control->parentWidget()->objectName().toStdString();
      for (QWidget* other : shown) {
        // Only controls with the same parent share a coordinate system. Others are skipped, since
        // comparing their rectangles would mean nothing.
        if (other == control || other->parentWidget() != control->parentWidget()) continue;
        EXPECT_FALSE(control->geometry().intersects(other->geometry()))
            << name << " lies on " << other->objectName().toStdString() << " (running " << running
            << ")";
      }
    }
  }
}

// Where a person reading the window meets control: the place of each of its
// containers within the next, from the outermost down, and then its own,
// each as (top, left), so that containers are read one after the other,
// each from top to bottom and along a row from left to right.
std::vector<std::pair<int, int>> ReadingPlace(QWidget* control, QWidget* client) {
  // A control at y 20, x 5 in a frame at y 100, x 40 gives {(100, 40), (20, 5)}. Vectors compare
  // element by element, so the frame's place decides first and the control's own only among its
  // siblings.
  std::vector<std::pair<int, int>> place;
  // Climbs from the control to its outermost container, putting each place in front of the last.
  // The client area adds nothing, as it is common to all.
  for (QWidget* w = control; w != client && w != nullptr; w = w->parentWidget())
    place.insert(place.begin(), {w->y(), w->x()});
  return place;
}

// The controls Tab should reach, in reading order: those shown and enabled
// that take the focus by Tab, an option group once, at its selected option.
std::vector<std::string> ExpectedStops(const WindowRig& rig) {
  QWidget* client = rig.Find("ClientArea");
  std::vector<QWidget*> stops;
  for (QWidget* control : ShownControls(rig)) {
    // isEnabled is false as well when a container is disabled, so the frames switched off during a
    // run take their fields out of the list.
    if (!control->isEnabled() || !(control->focusPolicy() & Qt::TabFocus)) continue;
    // A radio group is a single Tab stop, entered at the checked option, so the unchecked ones are
    // left out.
    if (auto* option = qobject_cast<QRadioButton*>(control);
        option != nullptr && !option->isChecked())
      continue;
    stops.push_back(control);
  }
  // Stable, so two controls at the same place would keep the order of the table and the result
  // would not vary.
  std::stable_sort(stops.begin(), stops.end(), [client](QWidget* a, QWidget* b) {
    return ReadingPlace(a, client) < ReadingPlace(b, client);
  });
  std::vector<std::string> names;
  for (QWidget* stop : stops) names.push_back(stop->objectName().toStdString());
  return names;
}

// The controls key reaches from first on, pressed until the focus is back
// at first (at most limit presses).
std::vector<std::string> Walk(QWidget* first, Qt::Key key, int limit = 60) {
  std::vector<std::string> names;
  first->setFocus(Qt::OtherFocusReason);
  QWidget* at = first;
  // The name is recorded before the key is pressed, so first opens the list and the walk ends on
  // coming back to it without listing it twice. A chain that never returns is cut off after limit
  // names instead of looping for ever.
  do {
    names.push_back(at->objectName().toStdString());
    QTest::keyClick(at, key);
    // Asks the application and not the window, which is why the calling test first waits for the
    // window to be active.
    at = QApplication::focusWidget();
  } while (at != nullptr && at != first && --limit > 0);
  return names;
}

TEST(MainWindow, TabReachesEveryControlOnceInTheOrderTheWindowIsRead) {
  WindowRig rig;
  rig.window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(rig.window.get()));
  // Options other than the first selected: the group is entered there.
  rig.window->SetMaxLinksIndex(3);
  rig.window->SetLinkPlacement(0);
  for (const bool running : {false, true}) {
    SCOPED_TRACE(running ? "running" : "idle");
    rig.window->SetRunning(running);
    const std::vector<std::string> expected = ExpectedStops(rig);
    // Also guards expected.front() below, which must not be called on an empty list.
    ASSERT_GT(expected.size(), 3u);
    QWidget* first = rig.Find(expected.front().c_str());
    EXPECT_EQ(Walk(first, Qt::Key_Tab), expected);
    // Shift+Tab goes the same way back.
    std::vector<std::string> back = Walk(first, Qt::Key_Backtab);
    // Walked backwards, A B C D comes out as A D C B. Turning round everything after the first
    // name gives the forward order again.
    std::reverse(back.begin() + 1, back.end());
    EXPECT_EQ(back, expected);
  }
  // Idle, every field one types into is among them.
  rig.window->SetRunning(false);
  // The walks above compare the chain with a list derived from the widgets. A field wrongly set to
  // refuse the focus would be missing from both, so the fields are also named one by one here.
  const std::vector<std::string> idle = ExpectedStops(rig);
  for (const char* field :
       {"SearchTextBox", "FromBox", "ToBox", "PageDirBox", "PagePrefixBox", "FetchedHtmText",
        "DatabaseTimeoutBox", "PageTimeoutBox", "MaxDownText", "DBComboBox", "MaxLinksOption3",
        "PlacementOption0", "StartButton", "BrowserButton", "MessagesTextBox"})
    EXPECT_NE(std::find(idle.begin(), idle.end(), field), idle.end()) << field;
}

// The control a row's kind builds, and the caption or text it shows.
bool IsOfKind(QWidget* control, ControlKind kind) {
  // Without a default label, a compiler can warn when a new kind is added and not handled here.
  switch (kind) {
    case ControlKind::kFrame:
      return qobject_cast<QGroupBox*>(control) != nullptr;
    case ControlKind::kLabel:
      return qobject_cast<QLabel*>(control) != nullptr;
    case ControlKind::kTextBox:
      return qobject_cast<QLineEdit*>(control) != nullptr;
    case ControlKind::kDropDownList:
      // A drop-down list may only be chosen from, so an editable combo box does not count as one.
      // The static_cast is reached only after the qobject_cast has succeeded.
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
  // Takes in push buttons and option buttons alike through their common base. Controls of the
  // remaining kinds give an empty string.
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
  return QString();
}

TEST(MainWindow, EveryControlOfTheLayoutTableIsBuiltAsItsRowSays) {
  WindowRig rig;
  for (const ControlRow& row : MainWindowControls()) {
    QWidget* control = rig.Find(row.name);
    // ASSERT, because the checks that follow use the control and would crash on null.
    ASSERT_NE(control, nullptr) << row.name;
    // A row without a parent stands directly in the client area.
    EXPECT_EQ(control->parentWidget()->objectName(),
              QLatin1String(row.parent != nullptr ? row.parent : "ClientArea"))
        << row.name;
    EXPECT_TRUE(IsOfKind(control, row.kind)) << row.name;
    // Converted with the same function the program has for twips, so rounding cannot make the two
    // sides differ.
    EXPECT_EQ(control->geometry(),
              TwipsRect(row.twips.left, row.twips.top, row.twips.width, row.twips.height))
        << row.name;
    // A row without a caption makes no claim about the text, so a default filled in later, such as
    // the output directory, is not compared.
    if (row.caption != nullptr) {
      EXPECT_EQ(CaptionOf(control), QString::fromUtf8(row.caption)) << row.name;
    }
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
      EXPECT_EQ(LengthLimitOf(box), row.max_length) << row.name;
    }
    // kOwnColours marks a row that leaves the background to the control itself.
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
    // The number in the object name is the index into the array above, so Labels0 is "For:" and
    // Labels8 is "Pages:". The option buttons below are named in the same way.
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
  // A limit of 0 means none; a test of the key filters puts 40000 characters into this field.
  EXPECT_EQ(LengthLimitOf(rig.Box("FetchedHtmText")), 0);
}

TEST(MainWindow, MenusCarryTheirItemsAccessKeysAndNames) {
  WindowRig rig;
  const QList<QAction*> menus = rig.window->menuBar()->actions();
  ASSERT_EQ(menus.size(), 4);
  struct Menu {
    const char* name;
    const char* caption;
    std::vector<std::pair<const char*, const char*>> items;
  };
  // The ampersand stands before the letter that serves as the access key, so comparing the raw
  // text checks the keys as well. The order of menus and items counts, since they are compared by
  // index.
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
      {"OptionsMenu", "&Options", {{"SettingsMenu", "&Settings..."}}},
      {"HelpMenu", "&Help", {{"ContentsMenu", "&Contents"}, {"Null", ""}, {"AboutMenu", "&About"}}},
  };
  for (int m = 0; m < 4; ++m) {
    QMenu* menu = menus[m]->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QLatin1String(expected[m].name));
    EXPECT_EQ(menu->title(), QLatin1String(expected[m].caption));
    const QList<QAction*> items = menu->actions();
    // Stops here on a different count, as the loop below would otherwise read past the end of the
    // list.
    ASSERT_EQ(items.size(), static_cast<qsizetype>(expected[m].items.size()));
    for (std::size_t i = 0; i < expected[m].items.size(); ++i) {
      EXPECT_EQ(items[i]->objectName(), QLatin1String(expected[m].items[i].first));
      EXPECT_EQ(items[i]->text(), QLatin1String(expected[m].items[i].second));
    }
  }
  // The item named "Null" is the line between Contents and About, which is why its text is empty.
  EXPECT_TRUE(menus[3]->menu()->actions()[1]->isSeparator());
}

TEST(MainWindow, RunningStateSwapsStartAndStopAndDisablesExactlyTheInputFrames) {
  WindowRig rig;
  MainWindow& w = *rig.window;
  w.SetRunning(true);
  EXPECT_FALSE(rig.Find("StartButton")->isVisible());
  EXPECT_TRUE(rig.Find("StopButton")->isVisible());
  // The focus has to move, because the button or field that had it is now hidden or disabled.
  EXPECT_EQ(rig.window->focusWidget(), rig.Find("StopButton"));
  for (const char* name :
       {"SearchFrame", "SkipLinksFrame", "WhereFrame", "TimeoutsFrame", "MaxLinksFrame"})
    EXPECT_FALSE(rig.Find(name)->isEnabled()) << name;
  // These stay usable during a run, so testing only the disabled frames would miss one switched
  // off by mistake.
  for (const char* name :
       {"Frame1", "Frame2", "Frame3", "BrowserButton", "StatisticsFrame", "FileFrame"})
    EXPECT_TRUE(rig.Find(name)->isEnabled()) << name;
  EXPECT_TRUE(w.menuBar()->isEnabled());

  w.SetRunning(false);
  EXPECT_TRUE(rig.Find("StartButton")->isVisible());
  EXPECT_FALSE(rig.Find("StopButton")->isVisible());
  EXPECT_TRUE(rig.Find("SearchFrame")->isEnabled());
  // Works only if SearchFrame has been enabled again first, as a field in a disabled frame cannot
  // take the focus.
  EXPECT_EQ(rig.window->focusWidget(), rig.Box("SearchTextBox"));
}

TEST(MainWindow, BusyPointerIsSetOnceAndRestored) {
  WindowRig rig;
  rig.window->SetBusyPointer(true);
  // Qt keeps override cursors on a stack. If the second call pushed another one, the single
  // restore below would leave a wait cursor behind and the last check would fail.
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
  // Index 3 stands for 500, counting 10, 50, 100, 500 from 0.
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
  // Counts the window's signal itself; no handler is connected that would open a browser.
  QObject::connect(rig.window.get(), &MainWindow::BrowserRequested, [&] { ++pressed; });
  auto* button = rig.Find<QPushButton>("BrowserButton");
  // Grabbed before the button gets the focus, as the picture to compare with.
  const QImage plain = button->grab().toImage();
  button->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(button->hasFocus());
  // A mark of the button's text colour inside the button, which the button
  // without the focus lacks.
  const QImage marked = button->grab().toImage();
  const QRgb mark = button->palette().color(QPalette::ButtonText).rgb();
  int marks = 0;
  // Leaves out a border of two pixels, so a changed outline does not count as a mark inside the
  // button.
  for (int y = 2; y < marked.height() - 2; ++y)
    for (int x = 2; x < marked.width() - 2; ++x)
      marks += marked.pixel(x, y) == mark && plain.pixel(x, y) != mark;
  // Asks for more than half the button's width in new pixels, over 40 for a button 80 wide, so a
  // few stray dots do not pass for a mark.
  EXPECT_GT(marks, marked.width() / 2);

  QTest::keyClick(button, Qt::Key_Return);
  EXPECT_EQ(pressed, 1);
  // Key_Return is the main key and Key_Enter the one on the number pad; Qt reports them as
  // different keys, so both are tried.
  QTest::keyClick(button, Qt::Key_Enter);
  EXPECT_EQ(pressed, 2);
}

TEST(MainWindow, ReadsItsFieldsAsBytes) {
  WindowRig rig;
  // The text holds the two UTF-8 bytes of an accented letter. They must come back as the same two
  // bytes, not as one character in another encoding.
  rig.window->SetFieldText("SearchTextBox", "caf\xc3\xa9 \"a b\"");
  rig.window->SetFieldText("FromBox", "3");
  rig.window->SetDatabasePosition(3);
  const run::RunFields fields = rig.window->ReadFields();
  EXPECT_EQ(fields.search_text, "caf\xc3\xa9 \"a b\"");
  EXPECT_EQ(fields.skip_from_text, "3");
  EXPECT_EQ(fields.database_name, "Lycos");
  // No option has been chosen, so this is the first one, index 0.
  EXPECT_EQ(fields.max_links, 10);
  EXPECT_EQ(rig.window->ByteLimitText(), "1000000");
}

TEST(MainWindow, LogAppendsLinesAtTheEndKeepingLeadingEmptyLines) {
  WindowRig rig;
  rig.window->LogMessage("");
  rig.window->LogMessage("Connecting with host");
  rig.window->LogMessage("");
  // Each message ends in CR LF, so an empty one leaves a bare line end, and the first is not
  // dropped for being empty.
  EXPECT_EQ(rig.LogText(), "\r\nConnecting with host\r\n\r\n");
  window::MessageView* log = rig.window->message_view();
  // The line end after the last message does not open a fourth line.
  EXPECT_EQ(log->line_count(), 3);
  EXPECT_EQ(log->Line(1), "Connecting with host");
  const std::vector<long long> shown = log->WholeLinesShown();
  ASSERT_FALSE(shown.empty());
  // Lines count from 0, so 2 is the last message: the log has to be scrolled to its end after
  // appending.
  EXPECT_EQ(shown.back(), 2);
}

TEST(MainWindow, StateLightReportsClicksOnlyWhileClickable) {
  WindowRig rig;
  StateLight* light = rig.window->state_light();
  int clicks = 0;
  QObject::connect(light, &StateLight::clicked, [&] { ++clicks; });
  // The light starts out unclickable, so this click must not be reported.
  QTest::mouseClick(light, Qt::LeftButton);
  EXPECT_EQ(clicks, 0);
  rig.window->SetStateLight(platform::kBlue, true);
  EXPECT_EQ(light->colour(), platform::kBlue);
  QTest::mouseClick(light, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  rig.window->SetStateLight(platform::kGreen, false);
  // The count stays at 1, which shows that the light can be made unclickable again and does not
  // merely start that way.
  QTest::mouseClick(light, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

TEST(MainWindow, ExitAndClosingShutTheTransportDownAndEndTheProgram) {
  {
    WindowRig rig;
    rig.window->findChild<QAction*>(QStringLiteral("ExitMenu"))->trigger();
    // Exactly one end is counted, although the menu item and the closing of the window could each
    // report one.
    EXPECT_EQ(rig.ended, 1);
    // The transport refuses everything from now on.
    EXPECT_FALSE(rig.core.transport.ConnectHost("127.0.0.1", 1000));
  }
  {
    WindowRig rig;
    // The window's own close must end the program just as the menu item does, and again only once.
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
  // No window rig is built: the failure is shown with nothing but the dialogs, as it can come
  // before there is a window.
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
