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
// handling of every line, and the texts cut to the length of the window's
// boxes (LimitToTheFields). The service is stored by its position among
// database_names, the service selector's list (SortedDatabaseNames of the
// table the run uses). The window's position and colours and the browser
// program have no counterpart here and are read but not used.
void LoadConfigurationFile(
    const std::string& path, FieldValues* values, platform::MessageLog& log,
    const std::vector<std::string>& database_names = services::BuiltInDatabaseNames());

// Cuts the texts of *values to what the window's boxes hold (the skip range
// five characters, the directory and the prefix 128, the timeouts two, the
// byte limit ten), a timeout whose number is above 60 first becoming "60":
// a file that says 100 seconds runs with the longest wait the window
// offers, not with a wait it could not be given.
void LimitToTheFields(FieldValues* values);

}  // namespace vok::cli
