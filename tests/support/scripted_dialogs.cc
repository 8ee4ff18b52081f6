/*
 * Each dialog call records its arguments first and then takes the oldest queued answer. Colours,
 * files and message answers have queues of their own, so the order between different kinds does
 * not matter.
 */
#include "support/scripted_dialogs.h"

namespace vok::testing {

namespace {

// Takes the front of queue, if any.
template <typename T>
std::optional<T> Next(std::deque<T>& queue) {
  if (queue.empty()) return std::nullopt;
  // Moved out first, because pop_front destroys the element.
  T value = std::move(queue.front());
  queue.pop_front();
  return value;
}

}  // namespace

platform::Colour ScriptedDialogs::PickColour(platform::Colour preset) {
  colour_calls_.push_back({preset});
  return Next(colours_).value_or(preset);
}

std::string ScriptedDialogs::OpenFile(const std::string& file_name, const std::string& filter) {
  file_calls_.push_back({file_name, filter});
  return Next(files_).value_or(file_name);
}

platform::MessageAnswer ScriptedDialogs::ShowMessage(const std::string& text,
                                                     const std::string& title,
                                                     platform::MessageButtons buttons,
                                                     platform::MessageIcon icon) {
  message_calls_.push_back({text, title, buttons, icon});
  // With nothing queued, a Yes/No box closes with No and a box with other buttons closes with OK.
  const platform::MessageAnswer closed = buttons == platform::MessageButtons::kYesNo
                                             ? platform::MessageAnswer::kNo
                                             : platform::MessageAnswer::kOk;
  return Next(answers_).value_or(closed);
}

}  // namespace vok::testing
