#pragma once

#include <string>

#include "cli/cli_options.h"
#include "platform/message_log.h"

namespace vok::cli {

// Loads the configuration file at path over *values, exactly as the window's
// start-up does: the same reader, the same messages in the log, the same
// handling of every line. The window's position and colours and the browser
// program have no counterpart here and are read but not used.
void LoadConfigurationFile(const std::string& path, FieldValues* values, platform::MessageLog& log);

}  // namespace vok::cli
