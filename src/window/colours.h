#pragma once

#include <QColor>
#include <vector>

#include "platform/colour.h"
#include "platform/dialogs.h"

class QWidget;

namespace vok::window {

// The three colour settings and exactly the controls each one paints. A
// control not listed keeps the colour it was created with.
//
//   TextBoxColor    the service list and the seven input fields
//   FrameColor      the grey frames, the message log, the labels and the
//                   Max Links options
//   BackgroundColor the window's client area and its two outer frames
//
// The lists of names below are the whole truth of who takes which colour;
// the window finds its controls for them once, when it builds them.

// The colour of a caption (a frame's title, a label, an option's text) on
// background: black, or white where black would hardly show.
platform::Colour CaptionColourOn(platform::Colour background);

QColor ToQColor(platform::Colour colour);
platform::Colour FromQColor(const QColor& colour);

// The background of one control: the field colour of text boxes, lists and
// the log, the window colour of everything else. Filled, so that a frame or
// label shows it across its whole rectangle.
void SetBackground(QWidget* control, platform::Colour colour);
// The colour SetBackground last gave control (or its creation colour).
platform::Colour BackgroundOf(const QWidget* control);

// Gives the text of every disabled control inside container a colour that
// stays legible on the frames' grey and on the fields' white. Controls take
// it from container unless they set the colours themselves.
void SetDisabledTextColours(QWidget* container);

// Sets the background of every control of controls to colour, in order.
void Paint(const std::vector<QWidget*>& controls, platform::Colour colour);

// The colour dialog preset to current: the colour chosen, or current
// unchanged after a cancel.
platform::Colour PickColor(platform::Dialogs& dialogs, platform::Colour current);

// The names of the controls each setting paints, in the order they are
// painted, ended by a null.
const char* const* TextBoxColorControls();
const char* const* FrameColorControls();
const char* const* BackgroundColorControls();

}  // namespace vok::window
