#include "window/colours.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

#include "platform/contrast.h"

namespace vok::window {

namespace {

// Null-terminated, so callers walk them without a size.
constexpr const char* kTextBoxControls[] = {
    "DBComboBox",    "SearchTextBox",      "FromBox",        "ToBox", "PageDirBox",
    "PagePrefixBox", "DatabaseTimeoutBox", "PageTimeoutBox", nullptr};

constexpr const char* kFrameControls[] = {
    "SearchFrame",     "SkipLinksFrame",  "WhereFrame",      "StatisticsFrame",
    "TimeoutsFrame",   "MessagesTextBox", "MaxLinksFrame",   "Labels0",
    "Labels1",         "Labels2",         "Labels3",         "Labels4",
    "Labels5",         "Labels6",         "Labels7",         "Labels8",
    "MaxLinksOption0", "MaxLinksOption1", "MaxLinksOption2", "MaxLinksOption3",
    "MaxLinksOption4", "MaxLinksOption5", "MaxLinksOption6", nullptr};

constexpr const char* kBackgroundControls[] = {"Client", "DatabaseFrame", "FileFrame", nullptr};

// Text boxes, lists and the log paint their inside with the field role.
bool IsField(const QWidget* control) {
  return qobject_cast<const QLineEdit*>(control) != nullptr ||
         qobject_cast<const QComboBox*>(control) != nullptr ||
         qobject_cast<const QAbstractScrollArea*>(control) != nullptr;
}

}  // namespace

platform::Colour CaptionColourOn(platform::Colour background) {
  // Black reads on the default teal (4.4 : 1) and on every lighter colour;
  // below 3 : 1 it is hard to read, and white reads better on any such
  // colour.
  constexpr platform::Colour kBlack = platform::MakeColour(0, 0, 0);
  return platform::ContrastRatio(background, kBlack) >= 3.0 ? kBlack : platform::kWhite;
}

QColor ToQColor(platform::Colour colour) {
  return QColor(platform::RedOf(colour), platform::GreenOf(colour), platform::BlueOf(colour));
}

platform::Colour FromQColor(const QColor& colour) {
  return platform::MakeColour(colour.red(), colour.green(), colour.blue());
}

void SetBackground(QWidget* control, platform::Colour colour) {
  // Only the roles set here become the control's own; every other role goes
  // on following its container.
  QPalette palette;
  const QColor qcolour = ToQColor(colour);
  const QColor text = ToQColor(CaptionColourOn(colour));
  if (IsField(control)) {
    palette.setColor(QPalette::Base, qcolour);
    // Its text too reads on a dark colour (the log takes the frames').
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
      palette.setColor(group, QPalette::Text, text);
    // A list that cannot be typed into is drawn as a button by some styles.
    if (qobject_cast<QComboBox*>(control) != nullptr) {
      palette.setColor(QPalette::Button, qcolour);
      for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::ButtonText, text);
    }
  } else {
    // The role the control fills its rectangle with: the window colour of a
    // frame or a label, the button colour of an option button.
    palette.setColor(control->backgroundRole(), qcolour);
    control->setAutoFillBackground(true);
    // A caption in black, as the controls are made, unless it would hardly
    // show on the colour; the disabled text colours stay the container's.
    // Only the captions' role: the push buttons and the list inside a frame
    // draw their text with the button colour, on their own light faces.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
      palette.setColor(group, QPalette::WindowText, text);
  }
  control->setPalette(palette);
}

platform::Colour BackgroundOf(const QWidget* control) {
  return FromQColor(
      control->palette().color(IsField(control) ? QPalette::Base : control->backgroundRole()));
}

void SetDisabledTextColours(QWidget* container) {
  // The style etches disabled text: the light colour one pixel below and to
  // the right, the text colour on top. The style's own grey text nearly
  // matches a grey frame; this darker one reads clearly on it and on white.
  constexpr platform::Colour kDisabledText = platform::MakeColour(96, 96, 96);
  QPalette palette = container->palette();
  for (const QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, ToQColor(kDisabledText));
  palette.setColor(QPalette::Disabled, QPalette::Light, ToQColor(platform::kWhite));
  container->setPalette(palette);
}

void Paint(const std::vector<QWidget*>& controls, platform::Colour colour) {
  for (QWidget* control : controls) SetBackground(control, colour);
}

platform::Colour PickColor(platform::Dialogs& dialogs, platform::Colour current) {
  return dialogs.PickColour(current);
}

const char* const* TextBoxColorControls() { return kTextBoxControls; }
const char* const* FrameColorControls() { return kFrameControls; }
const char* const* BackgroundColorControls() { return kBackgroundControls; }

}  // namespace vok::window
