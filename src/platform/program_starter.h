#pragma once

#include <string>

namespace vok::platform {

// Starts programs for the user, as the Browser button does.
class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  // Starts the program file at path with no arguments and returns at once,
  // without waiting for it to run or end. No shell is involved: path names
  // the program itself and nothing in it is interpreted. On success returns
  // true; on failure returns false and sets *error_text to the platform's
  // text of the error.
  virtual bool Start(const std::string& path, std::string* error_text) = 0;
};

}  // namespace vok::platform
