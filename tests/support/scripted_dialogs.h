#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace vok::testing {

// Dialogs answered from a script: each call takes the next queued answer of
// its kind, or behaves as a cancelled dialog when none is queued. Records
// every call, so a test can check what was asked.
class ScriptedDialogs : public platform::Dialogs {
 public:
  struct ColourCall {
    platform::Colour preset;
  };
  struct FileCall {
    std::string file_name;
    std::string filter;
  };
  struct MessageCall {
    std::string text;
    std::string title;
    platform::MessageButtons buttons;
    platform::MessageIcon icon;
  };

  // The colour "chosen" by the next colour dialog.
  void QueueColour(platform::Colour colour) { colours_.push_back(colour); }
  // The path "chosen" by the next open-file dialog.
  void QueueFile(std::string path) { files_.push_back(std::move(path)); }
  // The button that closes the next message box.
  void QueueAnswer(platform::MessageAnswer answer) { answers_.push_back(answer); }

  platform::Colour PickColour(platform::Colour preset) override;
  std::string OpenFile(const std::string& file_name, const std::string& filter) override;
  platform::MessageAnswer ShowMessage(const std::string& text, const std::string& title,
                                      platform::MessageButtons buttons,
                                      platform::MessageIcon icon) override;

  const std::vector<ColourCall>& colour_calls() const { return colour_calls_; }
  const std::vector<FileCall>& file_calls() const { return file_calls_; }
  const std::vector<MessageCall>& message_calls() const { return message_calls_; }

 private:
  std::deque<platform::Colour> colours_;
  std::deque<std::string> files_;
  std::deque<platform::MessageAnswer> answers_;
  std::vector<ColourCall> colour_calls_;
  std::vector<FileCall> file_calls_;
  std::vector<MessageCall> message_calls_;
};

}  // namespace vok::testing
