#include "window/colours.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <map>
#include <set>
#include <string>

#include "window/state_light.h"
#include "window_rig.h"

namespace vok::window {
namespace {

using testing::WindowRig;

// Whether control paints a background of its own: fields and lists do, and
// so does every control that fills its rectangle. Buttons and the state
// light draw themselves in colours no setting reaches.
bool PaintsBackground(const QWidget* control) {
  return control->autoFillBackground() || qobject_cast<const QLineEdit*>(control) ||
         qobject_cast<const QComboBox*>(control) ||
         qobject_cast<const QAbstractScrollArea*>(control);
}

// The background of every named control of the window that paints one.
std::map<std::string, platform::Colour> Backgrounds(MainWindow& w) {
  std::map<std::string, platform::Colour> colours;
  colours[w.objectName().toStdString()] = BackgroundOf(&w);
  for (QWidget* child : w.findChildren<QWidget*>()) {
    const std::string name = child->objectName().toStdString();
    // Qt's own helpers carry names beginning "qt_"; those are not controls.
    if (name.empty() || name.rfind("qt_", 0) == 0 || !PaintsBackground(child)) continue;
    colours[name] = BackgroundOf(child);
  }
  return colours;
}

std::set<std::string> Names(const char* const* names) {
  std::set<std::string> set;
  for (; *names != nullptr; ++names) set.insert(*names);
  return set;
}

TEST(Colours, ControlsStartInTheirDesignedColours) {
  WindowRig rig;
  const auto colours = Backgrounds(*rig.window);
  const std::pair<const char*, platform::Colour> expected[] = {
      {"Client", platform::kTeal},
      {"DatabaseFrame", platform::kTeal},
      {"FileFrame", platform::kTeal},
      {"SearchFrame", platform::kLightGrey},
      {"Frame1", platform::kLightGrey},
      {"Frame3", platform::kLightGrey},
      {"Labels4", platform::kLightGrey},
      {"PlacementOption0", platform::kLightGrey},
      {"MessagesTextBox", platform::kLightGrey},
      {"LinksFollowedBox", platform::kLightGrey},
      {"SearchTextBox", platform::kWhite},
      {"DBComboBox", platform::kWhite},
      {"MaxDownText", platform::kWhite},
      {"FetchedHtmText", platform::kWhite},
  };
  for (const auto& [name, colour] : expected) EXPECT_EQ(colours.at(name), colour) << name;
}

TEST(Colours, EachMenuRecoloursExactlyItsControls) {
  constexpr platform::Colour kPicked = platform::MakeColour(12, 34, 56);
  struct Case {
    const char* menu;
    const char* const* controls;
    platform::Colour (MainWindow::*setting)() const;
    platform::Colour preset;
  };
  const Case cases[] = {
      {"TextBoxesMenu", TextBoxColorControls(), &MainWindow::text_box_color, platform::kWhite},
      {"FramesMenu", FrameColorControls(), &MainWindow::frame_color, platform::kLightGrey},
      {"BackgroundMenu", BackgroundColorControls(), &MainWindow::background_color, platform::kTeal},
  };
  for (const Case& c : cases) {
    WindowRig rig;
    const auto before = Backgrounds(*rig.window);
    rig.dialogs.QueueColour(kPicked);
    rig.window->findChild<QAction*>(QLatin1String(c.menu))->trigger();
    ASSERT_EQ(rig.dialogs.colour_calls().size(), 1u);
    EXPECT_EQ(rig.dialogs.colour_calls()[0].preset, c.preset) << c.menu;
    EXPECT_EQ(((*rig.window).*c.setting)(), kPicked) << c.menu;

    const auto after = Backgrounds(*rig.window);
    const std::set<std::string> painted = Names(c.controls);
    for (const std::string& name : painted) ASSERT_TRUE(after.count(name)) << name;
    for (const auto& [name, colour] : after) {
      if (painted.count(name))
        EXPECT_EQ(colour, kPicked) << c.menu << " " << name;
      else
        EXPECT_EQ(colour, before.at(name)) << c.menu << " " << name;
    }
  }
}

TEST(Colours, ACancelledDialogChangesNothing) {
  WindowRig rig;
  const auto before = Backgrounds(*rig.window);
  for (const char* menu : {"TextBoxesMenu", "FramesMenu", "BackgroundMenu"})
    rig.window->findChild<QAction*>(QLatin1String(menu))->trigger();
  EXPECT_EQ(rig.dialogs.colour_calls().size(), 3u);
  EXPECT_EQ(Backgrounds(*rig.window), before);
  EXPECT_EQ(rig.window->frame_color(), platform::kLightGrey);
}

TEST(Colours, AFrameColourDoesNotLeakIntoTheFixedGreyFramesOrTheFields) {
  WindowRig rig;
  rig.window->SetFrameColor(platform::kRed);
  rig.window->SetBackgroundColor(platform::kBlue);
  EXPECT_EQ(BackgroundOf(rig.Find("Frame3")), platform::kLightGrey);
  EXPECT_EQ(BackgroundOf(rig.Find("PlacementOption1")), platform::kLightGrey);
  EXPECT_EQ(BackgroundOf(rig.Find("SearchTextBox")), platform::kWhite);
  EXPECT_EQ(BackgroundOf(rig.Find("MessagesTextBox")), platform::kRed);
  // A label follows its own setting, not its frame's container.
  EXPECT_EQ(BackgroundOf(rig.Find("Labels0")), platform::kRed);
  EXPECT_EQ(rig.window->state_light()->colour(), platform::kGreen);
}

}  // namespace
}  // namespace vok::window
