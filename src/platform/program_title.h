#pragma once

namespace vok::platform {

// The program's name as it titles its message boxes and its help.
inline constexpr const char* kProgramTitle = "Vok";

// The program's name as its main window, its about box and vok-cli
// --version give it.
inline constexpr const char* kProgramLongTitle = "Vok database client";

}  // namespace vok::platform
