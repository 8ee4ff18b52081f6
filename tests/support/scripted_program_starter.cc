/*
 * Records the path before the outcome is decided, so failed starts are listed too; error_text is
 * written only on failure.
 */
#include "scripted_program_starter.h"

namespace vok::testing {

bool ScriptedProgramStarter::Start(const std::string& path, std::string* error_text) {
  started_.push_back(path);
  if (!fail_) return true;
  *error_text = error_text_;
  return false;
}

void ScriptedProgramStarter::FailWith(std::string error_text) {
  fail_ = true;
  error_text_ = std::move(error_text);
}

}  // namespace vok::testing
