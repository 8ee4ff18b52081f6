#pragma once

#include <string>
#include <vector>

#include "platform/program_starter.h"

namespace vok::testing {

// A program starter that starts nothing: it records every path it was asked
// to start and succeeds, or fails with a chosen error text once FailWith has
// been called.
class ScriptedProgramStarter : public platform::ProgramStarter {
 public:
  bool Start(const std::string& path, std::string* error_text) override;

  // Every later Start fails with this text.
  void FailWith(std::string error_text);

  const std::vector<std::string>& started() const { return started_; }

 private:
  std::vector<std::string> started_;
  bool fail_ = false;
  std::string error_text_;
};

}  // namespace vok::testing
