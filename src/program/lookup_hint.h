#pragma once

#include <map>
#include <optional>
#include <string>

#include "services/database_table.h"

namespace vok::program {

// The host names a run's socket asked the resolver for, each with whether it
// was found at least once.
using LookupRecord = std::map<std::string, bool>;

// What both front ends tell the user after a run that could not find its
// service (vok-cli on standard error after its name, the window in its log):
// without a services file (services_file empty) Vok asks the services'
// historical hosts, which are long gone, and the log shows only that the
// connections failed. The text says so and how to point Vok at the
// simulator or at a service of one's own. Given when every host of the
// service (its probe hosts, else its query host) was looked up and none was
// found; none otherwise.
std::optional<std::string> LookupHint(const services::DatabaseEntry& service,
                                      const std::string& services_file,
                                      const LookupRecord& lookups);

// LookupHint after a run of the service named database_name in table, whose
// lookups *lookups holds; empties *lookups for the next run. None for a name
// the table lacks.
std::optional<std::string> HintAfterRun(const services::DatabaseTable& table,
                                        const std::string& database_name,
                                        const std::string& services_file, LookupRecord* lookups);

}  // namespace vok::program
