#pragma once

#include <string>

namespace vok::help {

// The instructions shown in the help window, composed anew for every
// opening: the paragraphs in their order, each but the last followed by
// CR LF CR LF, the first being the title line (53 blanks, then "Vok").
std::string ComposeHelpText();

}  // namespace vok::help
