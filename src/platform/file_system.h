#pragma once

#include <string>
#include <string_view>

namespace vok::platform {

// True when anything exists under path (a file, a directory, the target of
// a link). A path whose existence cannot be tested counts as free.
bool PathExists(const std::string& path);

// Appends bytes to the file at path, creating it if needed, in one write
// where the system allows it; the file is closed again before this returns.
// Returns false only when the file could not be opened; a failing write or
// close is not reported.
bool AppendToFile(const std::string& path, std::string_view bytes);

}  // namespace vok::platform
