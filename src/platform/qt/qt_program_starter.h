#pragma once

#include <string>
#include <vector>

#include "platform/program_starter.h"

namespace vok::platform {

// Starts programs with QProcess::startDetached: no shell, no wait. A
// relative path is taken from the current directory, never looked up in the
// search path, so the program started is the file of that name. The
// desktop's default program for an address is xdg-open's choice.
class QtProgramStarter : public ProgramStarter {
 public:
  bool Start(const std::string& path, const std::vector<std::string>& arguments,
             std::string* error_text) override;
  bool OpenWithDesktop(const std::string& address, std::string* error_text) override;
};

}  // namespace vok::platform
