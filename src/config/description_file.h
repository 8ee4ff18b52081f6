#pragma once

#include <cstddef>
#include <string>

namespace vok::config {

// The most bytes of a search description read; descriptions are a few
// hundred bytes, and a larger file is no description.
inline constexpr std::size_t kMaxDescriptionBytes = 1 << 20;

// Reads the search description file at path into *bytes, as both front ends
// read one: a plain file (a symbolic link to one will do; a pipe or a device
// is refused at once, so a wrong choice never holds the program), at most
// kMaxDescriptionBytes of it. Returns false with the reason in *reason, in
// words that follow the file's name ("cannot read the search description:
// No such file or directory", "larger than 1048576 bytes, which no search
// description is").
bool ReadDescriptionFile(const std::string& path, std::string* bytes, std::string* reason);

}  // namespace vok::config
