#pragma once

#include <string>
#include <vector>

#include "platform/program_starter.h"

namespace vok::testing {

// A program starter that starts nothing: it records every program it was
// asked to start with its arguments, and every address handed to the
// desktop, and succeeds, or fails with a chosen error text once FailWith has
// been called.
class ScriptedProgramStarter : public platform::ProgramStarter {
 public:
  struct Started {
    std::string path;
    std::vector<std::string> arguments;
    bool operator==(const Started&) const = default;
  };

  bool Start(const std::string& path, const std::vector<std::string>& arguments,
             std::string* error_text) override;
  bool OpenWithDesktop(const std::string& address, std::string* error_text) override;

  // Every later call fails with this text.
  void FailWith(std::string error_text);

  const std::vector<Started>& started() const { return started_; }
  const std::vector<std::string>& opened_with_desktop() const { return opened_; }

 private:
  std::vector<Started> started_;
  std::vector<std::string> opened_;
  bool fail_ = false;
  std::string error_text_;
};

}  // namespace vok::testing
