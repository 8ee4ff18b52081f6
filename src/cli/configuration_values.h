#pragma once

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "platform/message_log.h"
#include "services/database_table.h"

namespace vok::cli {

// The window's initial values (config::DefaultConfigurationRecord): "Alta
// Vista", 10 links, no skip range, the default output directory, "prefix",
// "fetched.htm", "30" and "30" seconds, "1000000" bytes, the link back at the
// bottom.
FieldValues DefaultFieldValues();

// Loads the configuration file at path over *values, as the window's
// start-up does: the same reader, the same messages in the log, the same
// handling of every line (each text whole, as the window shows it, a timeout
// above 60 seconds as 60). The service is stored by its position among
// database_names, the service selector's list (SortedDatabaseNames of the
// table the run uses). The window's position and colours and the browser
// program have no counterpart here and are read but not used.
void LoadConfigurationFile(
    const std::string& path, FieldValues* values, platform::MessageLog& log,
    const std::vector<std::string>& database_names = services::BuiltInDatabaseNames());

}  // namespace vok::cli
