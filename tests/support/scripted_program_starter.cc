/*
 * Records requests to start programs or open addresses, and reports success until FailWith is
 * called, then failure with the given text.
 */
#include "scripted_program_starter.h"

namespace vok::testing {

bool ScriptedProgramStarter::Start(const std::string& path,
                                   const std::vector<std::string>& arguments,
                                   std::string* error_text) {
  // Recorded before the outcome is decided, so a failed start is listed too.
  started_.push_back({path, arguments});
  if (!fail_) return true;
  *error_text = error_text_;
  return false;
}

bool ScriptedProgramStarter::OpenWithDesktop(const std::string& address, std::string* error_text) {
  opened_.push_back(address);
  if (!fail_) return true;
  *error_text = error_text_;
  return false;
}

void ScriptedProgramStarter::FailWith(std::string error_text) {
  fail_ = true;
  error_text_ = std::move(error_text);
}

}  // namespace vok::testing
