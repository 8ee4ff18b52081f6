/*
 * Turns a search description file into text for services.ini by reading it and then converting its
 * bytes; a failed step ends the work and leaves *out untouched.
 */
#include "cli/description_import.h"

#include "cli/cli_options.h"
#include "config/description_file.h"
#include "platform/quoted.h"
#include "services/opensearch_description.h"

namespace vok::cli {

int ImportDescription(const std::string& path, std::string* out, std::string* error) {
  // Both failures share this prefix, followed by the reason the failed step gave.
  const std::string named = std::string(kProgramName) + ": " + platform::Quoted(path) + ": ";
  std::string bytes;
  std::string reason;
  if (!config::ReadDescriptionFile(path, &bytes, &reason)) {
    *error = named + reason;
    return 2;
  }
  services::ImportedService imported;
  if (!services::ImportOpenSearch(bytes, &imported, &reason)) {
    *error = named + reason;
    return 1;
  }
  *out = "; Made by " + std::string(kProgramName) +
         " --import-opensearch from a search description; add it to services.ini.\n" +
         imported.section;
  return 0;
}

}  // namespace vok::cli
