#pragma once

#include <string>

namespace vok::platform {

// The text and number of the last network or page-file error. Set on failure
// only; success leaves it as it was. The run controller reads the text for its
// messages and empties it after logging them. Nothing reads the number.
struct ErrorRecord {
  std::string text;
  int number = 0;

  void Set(std::string error_text, int error_number) {
    text = std::move(error_text);
    number = error_number;
  }
};

}  // namespace vok::platform
