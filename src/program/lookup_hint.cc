/*
 * Decides from a run's record of name lookups whether to tell the user that the service's hosts
 * could not be found. HintAfterRun finds the service's row, hands it to LookupHint with the
 * record, and then empties the record, so it belongs after the run and once for each run.
 */
#include "program/lookup_hint.h"

#include <vector>

namespace vok::program {

std::optional<std::string> LookupHint(const services::DatabaseEntry& service,
                                      const std::string& services_file,
                                      const LookupRecord& lookups) {
  if (!services_file.empty()) return std::nullopt;
  const std::vector<std::string> hosts = service.probe_hosts.empty()
                                             ? std::vector<std::string>{service.query_host}
                                             : service.probe_hosts;
  for (const std::string& host : hosts) {
    const auto looked_up = lookups.find(host);
    // One host that was found, or never looked up, rules the hint out: with hosts a and b and a
    // record of only a as not found, b is missing and the result is none.
    if (looked_up == lookups.end() || looked_up->second) return std::nullopt;
  }
  return "no host of " + service.name +
         " could be found: without a services file Vok asks the services' built-in hosts, "
         "which are long gone. Start vok-simulator and point Vok at it with --resolve or a "
         "services.ini, or describe a search service of your own there (see SERVICES FILE in "
         "man vok-cli)";
}

std::optional<std::string> HintAfterRun(const services::DatabaseTable& table,
                                        const std::string& database_name,
                                        const std::string& services_file, LookupRecord* lookups) {
  std::optional<std::string> hint;
  if (const services::DatabaseEntry* service = services::FindDatabase(table, database_name))
    hint = LookupHint(*service, services_file, *lookups);
  // Emptied also when the table lacks the name; entries left behind would count in the next run's
  // hint.
  lookups->clear();
  return hint;
}

}  // namespace vok::program
