#pragma once

#include <string>
#include <string_view>

namespace vok::platform {

// text between two double quotes, as the messages name a file or a value:
// Quoted("a b") is "\"a b\"". Nothing inside is escaped.
inline std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

}  // namespace vok::platform
