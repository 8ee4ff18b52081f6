#pragma once

#include <map>
#include <optional>
#include <string>

#include "services/database_table.h"

namespace vok::cli {

// The host names a run's socket asked the resolver for, each with whether it
// was found at least once.
using LookupRecord = std::map<std::string, bool>;

// The one line for standard error (without its line end) after a run that
// could not find its service: without a services file (services_file empty)
// Vok asks the services' historical hosts, which are long gone, and the log
// shows only "Failed to connect". Given when every host of the service (its
// probe hosts, else its query host) was looked up and none was found; none
// otherwise.
std::optional<std::string> LookupHint(const services::DatabaseEntry& service,
                                      const std::string& services_file,
                                      const LookupRecord& lookups);

}  // namespace vok::cli
