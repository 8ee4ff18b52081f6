/*
 * Tests which controls take each colour setting and whether text stays readable on it. Backgrounds
 * maps control names to colours, and tests compare such maps from before and after a change made
 * through a menu or a setter. Where a palette entry would not prove what is drawn, ShareOf and
 * DarkestContrast measure the pixels a control paints. A colour has to be queued in the rig's
 * dialogs before the menu action is triggered, because the trigger asks for it at once.
 */
#include "window/colours.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QWidget>
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "platform/contrast.h"
#include "support/contrast.h"
#include "window/state_light.h"
#include "window_rig.h"

namespace vok::window {
namespace {

using testing::Contrast;
using testing::WindowRig;

// Whether control paints a background of its own: fields and lists do, and
// so does every control that fills its rectangle. Buttons and the state
// light draw themselves in colours no setting reaches.
bool PaintsBackground(const QWidget* control) {
  // qobject_cast matches subclasses too, so lists and text edits count through
  // QAbstractScrollArea. A plain label or frame counts only when it fills its own background.
  return control->autoFillBackground() || qobject_cast<const QLineEdit*>(control) ||
         qobject_cast<const QComboBox*>(control) ||
         qobject_cast<const QAbstractScrollArea*>(control);
}

// The background of every named control of the window that paints one.
std::map<std::string, platform::Colour> Backgrounds(MainWindow& w) {
  std::map<std::string, platform::Colour> colours;
  // findChildren returns descendants only, so the window's own entry is added by hand.
  colours[w.objectName().toStdString()] = BackgroundOf(&w);
  for (QWidget* child : w.findChildren<QWidget*>()) {
    const std::string name = child->objectName().toStdString();
    // Qt's own helpers carry names beginning "qt_"; those are not controls.
    if (name.empty() || name.rfind("qt_", 0) == 0 || !PaintsBackground(child)) continue;
    // Keyed by name alone: if two controls shared a name, the later one would replace the earlier.
    colours[name] = BackgroundOf(child);
  }
  return colours;
}

// The array must end in a null pointer, which is what stops the loop.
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
  // at() throws for a name that is not in the map, so a control that is gone or no longer paints a
  // background fails the test.
  for (const auto& [name, colour] : expected) EXPECT_EQ(colours.at(name), colour) << name;
}

TEST(Colours, EachMenuRecoloursExactlyItsControls) {
  // Has to differ from every starting colour, or a control the menu missed could pass as painted.
  constexpr platform::Colour kPicked = platform::MakeColour(12, 34, 56);
  struct Case {
    const char* menu;
    const char* const* controls;
    // The getter of the setting that the menu changes, called below on each case's own window.
    platform::Colour (MainWindow::*setting)() const;
    platform::Colour preset;
  };
  const Case cases[] = {
      {"TextBoxesMenu", TextBoxColorControls(), &MainWindow::text_box_color, platform::kWhite},
      {"FramesMenu", FrameColorControls(), &MainWindow::frame_color, platform::kLightGrey},
      {"BackgroundMenu", BackgroundColorControls(), &MainWindow::background_color, platform::kTeal},
  };
  for (const Case& c : cases) {
    // A new window for each menu, so that a colour picked in one case is not part of the next
    // one's starting state.
    WindowRig rig;
    const auto before = Backgrounds(*rig.window);
    rig.dialogs.QueueColour(kPicked);
    rig.window->findChild<QAction*>(QLatin1String(c.menu))->trigger();
    ASSERT_EQ(rig.dialogs.colour_calls().size(), 1u);
    // The dialog must open on the setting's present colour, which in a new window is the designed
    // one.
    EXPECT_EQ(rig.dialogs.colour_calls()[0].preset, c.preset) << c.menu;
    EXPECT_EQ(((*rig.window).*c.setting)(), kPicked) << c.menu;

    const auto after = Backgrounds(*rig.window);
    const std::set<std::string> painted = Names(c.controls);
    // The loop below visits only names found in the map, so a listed control missing from it would
    // go unchecked without this.
    for (const std::string& name : painted) ASSERT_TRUE(after.count(name)) << name;
    // Checks both directions: listed controls take the picked colour and all others keep the one
    // they had.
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
  // No colour is queued, so each of the three dialogs ends as a cancelled one.
  for (const char* menu : {"TextBoxesMenu", "FramesMenu", "BackgroundMenu"})
    rig.window->findChild<QAction*>(QLatin1String(menu))->trigger();
  EXPECT_EQ(rig.dialogs.colour_calls().size(), 3u);
  EXPECT_EQ(Backgrounds(*rig.window), before);
  EXPECT_EQ(rig.window->frame_color(), platform::kLightGrey);
}

TEST(Colours, AFrameColourDoesNotLeakIntoTheFixedGreyFramesOrTheFields) {
  WindowRig rig;
  rig.window->SetFrameColor(platform::kRed);
  // Set as well as the frame colour, and different from it, so that a leak from either setting
  // shows in the checks below.
  rig.window->SetBackgroundColor(platform::kBlue);
  EXPECT_EQ(BackgroundOf(rig.Find("Frame3")), platform::kLightGrey);
  EXPECT_EQ(BackgroundOf(rig.Find("PlacementOption1")), platform::kLightGrey);
  EXPECT_EQ(BackgroundOf(rig.Find("SearchTextBox")), platform::kWhite);
  // The message log follows the frame colour, not the text box colour, and so turns red while
  // SearchTextBox stays white.
  EXPECT_EQ(BackgroundOf(rig.Find("MessagesTextBox")), platform::kRed);
  // A label follows its own setting, not its frame's container.
  EXPECT_EQ(BackgroundOf(rig.Find("Labels0")), platform::kRed);
  EXPECT_EQ(rig.window->state_light()->colour(), platform::kGreen);
}

// The share of control's pixels, as it paints itself, that are colour.
double ShareOf(QWidget* control, platform::Colour colour) {
  // grab() makes the control draw itself into a pixmap, so this sees what is painted and not what
  // the palette says.
  const QImage image = control->grab().toImage();
  // Pixels must match exactly; the blended ones at the edges of letters and circles do not count.
  const QRgb wanted = ToQColor(colour).rgb();
  long long matching = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) matching += image.pixel(x, y) == wanted;
  // A control of 100 by 20 pixels with 900 matches gives 0.45. The cast comes first, since
  // dividing whole numbers would give 0.
  return static_cast<double>(matching) / (image.width() * image.height());
}

TEST(Colours, OptionButtonsPaintTheirFramesColourAndFramesRecoloursTheMaxLinksOnes) {
  WindowRig rig;
  const char* max_links[] = {"MaxLinksOption0", "MaxLinksOption3", "MaxLinksOption6"};
  const char* placement[] = {"PlacementOption0", "PlacementOption1"};
  // Behind the circle and the caption, an option is the grey of its frame.
  for (const char* name : max_links)
    EXPECT_GT(ShareOf(rig.Find(name), platform::kLightGrey), 0.4) << name;
  for (const char* name : placement)
    EXPECT_GT(ShareOf(rig.Find(name), platform::kLightGrey), 0.4) << name;

  constexpr platform::Colour kPicked = platform::MakeColour(200, 180, 40);
  rig.window->SetFrameColor(kPicked);
  // The share needed stays at 0.4, not near 1, because the circle and the caption cover part of
  // each option.
  for (const char* name : max_links) EXPECT_GT(ShareOf(rig.Find(name), kPicked), 0.4) << name;
  for (const char* name : {"Labels0", "Labels8"})
    EXPECT_GT(ShareOf(rig.Find(name), kPicked), 0.4) << name;
  // The placement options sit in a frame of fixed grey, so the new frame colour must not reach
  // them.
  for (const char* name : placement)
    EXPECT_GT(ShareOf(rig.Find(name), platform::kLightGrey), 0.4) << name;
}

// The contrast of the darkest pixel of control's caption against
// background: a frame's title, a text box's inside within its border, or all
// of any other control.
double DarkestContrast(QWidget* control, platform::Colour background) {
  QRect caption = control->rect();
  // Takes 3 pixels off each side, or a dark border would be measured as if it were text.
  if (qobject_cast<QLineEdit*>(control) != nullptr) caption.adjust(3, 3, -3, -3);
  if (auto* frame = qobject_cast<QGroupBox*>(control)) {
    // Only the style knows where it draws a frame's title. Grabbing the whole frame would also
    // take in the controls inside it, and their text could hide a faint title.
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    // The style works out the label's size from this text, so it must be set before the rectangle
    // is asked for.
    option.text = frame->title();
    option.subControls = QStyle::SC_GroupBoxLabel;
    caption = frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                             frame);
  }
  const QImage image = control->grab(caption).toImage();
  const QRgb back = ToQColor(background).rgb();
  // 1 is the contrast of a colour with itself, so a control that shows no text at all returns 1
  // and fails the checks.
  double best = 1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      best = std::max(best, Contrast(image.pixel(x, y), back));
  return best;
}

TEST(Colours, CaptionsOfDisabledFramesStayLegible) {
  WindowRig rig;
  // A run in progress is what disables these frames and their captions.
  rig.window->SetRunning(true);
  // Text at this contrast reads clearly, dimmed as it is; the enabled
  // captions are black.
  constexpr double kLegible = 3.0;
  const char* captions[] = {"SearchFrame",   "Labels0",         "SkipLinksFrame", "Labels1",
                            "Labels2",       "WhereFrame",      "Labels3",        "Labels4",
                            "MaxLinksFrame", "MaxLinksOption2", "TimeoutsFrame",  "Labels7",
                            "Labels8"};
  for (const char* name : captions) {
    QWidget* control = rig.Find(name);
    // Guards the measurement: an enabled control's black caption would pass it without proving
    // anything about dimmed text.
    ASSERT_FALSE(control->isEnabled()) << name;
    EXPECT_GT(DarkestContrast(control, platform::kLightGrey), kLegible) << name;
  }
  // The texts in the disabled fields stay readable on white.
  rig.window->SetFieldText("PageDirBox", "/srv/pages");
  EXPECT_GT(DarkestContrast(rig.Find("PageDirBox"), platform::kWhite), kLegible);
}

TEST(Colours, CaptionsStayReadableOnADarkColour) {
  // By the usual WCAG formula, white on this navy has a contrast of about 16 and black about 1.3,
  // while on the yellow below black has about 19.6 and white about 1.1. No single text colour
  // serves both, so the captions must follow the picked colour.
  constexpr platform::Colour kNavy = platform::MakeColour(0, 0, 128);
  constexpr platform::Colour kYellow = platform::MakeColour(255, 255, 0);
  struct Case {
    const char* menu;
    platform::Colour picked;
    std::vector<const char*> captions;  // controls whose text sits on the colour
  };
  const Case cases[] = {
      {"BackgroundMenu", kNavy, {"FileFrame"}},
      {"BackgroundMenu", kYellow, {"FileFrame"}},
      {"BackgroundMenu", platform::kTeal, {"FileFrame"}},
      {"FramesMenu", kNavy, {"SearchFrame", "Labels0", "MaxLinksOption0", "TimeoutsFrame"}},
      {"FramesMenu", kYellow, {"SearchFrame", "Labels0", "MaxLinksOption0"}},
  };
  for (const Case& c : cases) {
    WindowRig rig;
    rig.dialogs.QueueColour(c.picked);
    rig.window->findChild<QAction*>(QLatin1String(c.menu))->trigger();
    for (const char* name : c.captions) {
      const QWidget* control = rig.Find(name);
      // Names the Active group outright, so the result does not depend on whether the test's
      // window happens to have the focus.
      const platform::Colour text =
          FromQColor(control->palette().color(QPalette::Active, QPalette::WindowText));
      EXPECT_GE(platform::ContrastRatio(text, c.picked), 4.3) << c.menu << " " << name;
    }
  }
  // The push buttons and the list keep their dark text on their light faces.
  for (const char* name : {"BrowserButton", "StartButton", "DBComboBox"}) {
    for (const char* menu : {"BackgroundMenu", "FramesMenu"}) {
      // A new window for each pair of button and menu, so one menu's colour is not still in place
      // when the other is tried.
      WindowRig dark;
      dark.dialogs.QueueColour(kNavy);
      dark.window->findChild<QAction*>(QLatin1String(menu))->trigger();
      const QPalette& palette = dark.Find(name)->palette();
      // Measured against the control's own button face and not against navy, as the face is what
      // lies behind this text.
      EXPECT_GE(platform::ContrastRatio(FromQColor(palette.color(QPalette::ButtonText)),
                                        FromQColor(palette.color(QPalette::Button))),
                4.5)
          << menu << " " << name;
    }
  }
  // The log's text and a field's read on their colours.
  struct Field {
    const char* menu;
    const char* name;
  };
  // The log is paired with the frames menu because it takes its colour from there; the two fields
  // follow the text boxes menu.
  for (const Field& f : {Field{"FramesMenu", "MessagesTextBox"}, Field{"TextBoxesMenu", "FromBox"},
                         Field{"TextBoxesMenu", "DBComboBox"}}) {
    WindowRig dark;
    dark.dialogs.QueueColour(kNavy);
    dark.window->findChild<QAction*>(QLatin1String(f.menu))->trigger();
    const QPalette& palette = dark.Find(f.name)->palette();
    // Here the navy itself is the background, so text left dark would fail.
    EXPECT_GE(platform::ContrastRatio(FromQColor(palette.color(QPalette::Text)), kNavy), 4.5)
        << f.name;
  }
  // Disabled captions keep the container's dimmed colour.
  WindowRig rig;
  rig.dialogs.QueueColour(kNavy);
  rig.window->findChild<QAction*>(QStringLiteral("FramesMenu"))->trigger();
  // The container whose disabled text colour the frame is expected to share.
  const QWidget* client = rig.Find("ClientArea");
  // Compares the Disabled group alone: the enabled caption was adapted to navy, as checked above,
  // but the dimmed one must still equal the container's.
  EXPECT_EQ(rig.Find("SearchFrame")->palette().color(QPalette::Disabled, QPalette::WindowText),
            client->palette().color(QPalette::Disabled, QPalette::WindowText));
}

}  // namespace
}  // namespace vok::window
