#pragma once

#include <string>

#include "cli/cli_options.h"
#include "platform/message_log.h"

namespace vok::cli {

// The window's initial values (config::DefaultConfigurationRecord): "Alta
// Vista", 10 links, no skip range, the default output directory, "prefix",
// "fetched.htm", "30" and "30" seconds, "1000000" bytes, the link back at the
// bottom.
FieldValues DefaultFieldValues();

// Loads the configuration file at path over *values, exactly as the window's
// start-up does: the same reader, the same messages in the log, the same
// handling of every line. The window's position and colours and the browser
// program have no counterpart here and are read but not used.
void LoadConfigurationFile(const std::string& path, FieldValues* values, platform::MessageLog& log);

}  // namespace vok::cli
