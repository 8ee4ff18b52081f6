#pragma once

#include <QStringList>
#include <string>

#include "platform/program_starter.h"

namespace vok::platform {

// Starts programs with QProcess::startDetached: no shell, no wait.
class QtProgramStarter : public ProgramStarter {
 public:
  bool Start(const std::string& path, std::string* error_text) override;
};

// Starts the program file at path with exactly these arguments, detached and
// without a shell, and returns at once. A relative path is taken from the
// current directory, never looked up in the search path, so the program
// started is the file of that name. On failure returns false and sets
// *error_text (when not null) to QProcess's text of the error.
bool StartDetachedProgram(const std::string& path, const QStringList& arguments,
                          std::string* error_text);

}  // namespace vok::platform
