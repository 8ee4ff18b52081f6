#pragma once

#include <string>
#include <vector>

namespace vok::platform {

// Starts programs for the user, as the Browser button does.
class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  // Starts the program file at path with arguments, each handed over as one
  // argument, and returns at once, without waiting for it to run or end. No
  // shell is involved: path names the program itself and nothing in it or in
  // the arguments is interpreted. On success returns true; on failure
  // returns false and sets *error_text to the platform's text of the error.
  virtual bool Start(const std::string& path, const std::vector<std::string>& arguments,
                     std::string* error_text) = 0;
  // Opens address with the program the desktop opens such addresses with
  // (the user's default browser for a file:// address), without waiting.
  // Returns as Start does; error_text says which program was asked.
  virtual bool OpenWithDesktop(const std::string& address, std::string* error_text) = 0;
};

}  // namespace vok::platform
