#pragma once

#include <string>

#include "platform/colour.h"

namespace vok::platform {

// The buttons and icon of a message box.
enum class MessageButtons { kOk, kYesNo };
enum class MessageIcon { kNone, kExclamation, kQuestion };
// Which button closed a message box.
enum class MessageAnswer { kOk, kYes, kNo };

// The common dialogs the window uses: the colour dialog, the open-file dialog
// and the message box. Every call is modal and returns when the user has
// closed the dialog. None of them reports cancelling as an error: a cancelled
// dialog gives back its preset. Tests answer them from a script instead, so
// no test waits on a modal dialog.
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // Shows the colour dialog with preset selected. Returns the colour chosen,
  // or preset when the dialog was cancelled or could not be shown.
  virtual Colour PickColour(Colour preset) = 0;

  // Shows the open-file dialog for an existing file, in the current
  // directory, listing the entries that match filter (e.g. "Executable Files
  // (*.exe)"). Returns the full path of the chosen file as the platform
  // spells it, or file_name unchanged (e.g. "*.exe") when the dialog was
  // cancelled or could not be shown.
  virtual std::string OpenFile(const std::string& file_name, const std::string& filter) = 0;

  // Shows a message box with text and title. Returns the button that closed
  // it; a box closed without a button answers kOk for kOk and kNo for kYesNo.
  virtual MessageAnswer ShowMessage(const std::string& text, const std::string& title,
                                    MessageButtons buttons, MessageIcon icon) = 0;
};

}  // namespace vok::platform
