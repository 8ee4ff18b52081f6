#pragma once

#include <ostream>
#include <span>

#include "platform/colour.h"

namespace vok::window {

// What a row of a control table builds.
enum class ControlKind {
  kFrame,         // a frame with the caption as its title
  kLabel,         // a label
  kTextBox,       // a one-line text box with the caption as its text
  kDropDownList,  // a list that cannot be typed into
  kOptionButton,  // an option button
  kPushButton,    // a PushButton
  kLight,         // the state light
  kMessageLog,    // the message log
};

// A rectangle in twips: left, top, width and height, measured from the
// top-left corner of the container.
struct TwipsBox {
  int left;
  int top;
  int width;
  int height;

  bool operator==(const TwipsBox&) const = default;
};

// "left, top, width x height", for messages and test failures.
inline std::ostream& operator<<(std::ostream& out, const TwipsBox& box) {
  return out << box.left << ", " << box.top << ", " << box.width << " x " << box.height;
}

// The colour of a control that draws itself (a push button, the light): no
// background is set.
inline constexpr platform::Colour kOwnColours = -1;

// One control: its name, the name of its container (nullptr: the window's
// client area), its kind, its caption or initial text (nullptr: none set
// here), its rectangle, the most characters the user can type into a text
// box (0: no limit; a text the program sets is never cut) and its background
// colour.
struct ControlRow {
  const char* name;
  const char* parent;
  ControlKind kind;
  const char* caption;
  TwipsBox twips;
  int max_length;
  platform::Colour colour;
};

// The controls of the main window, each container before what it holds, in
// the order they are created (the order in which overlapping siblings are
// stacked). Three kinds of text are not in the table: the service names of
// DBComboBox come from the service table, the captions of the Max Links
// options from config::kLinkLimits, and the initial texts of the fields the
// configuration file holds from config::DefaultConfigurationRecord.
std::span<const ControlRow> MainWindowControls();

// The names of the controls that take the focus, in the order Tab walks
// them.
std::span<const char* const> MainWindowTabOrder();

}  // namespace vok::window
