#pragma once

#include <string>

namespace vok::cli {

// vok-cli --import-opensearch FILE: reads the search description in the
// file at path and leaves in *out the [service:NAME] section made of it
// (services::ImportOpenSearch), what it could not take among its comment
// lines. Returns the exit status: 0 with the section; 1 when the file is no
// description that makes one, 2 when it cannot be read (config::ReadDescriptionFile), each with one
// line in *error, beginning "vok-cli: " and naming the file.
int ImportDescription(const std::string& path, std::string* out, std::string* error);

}  // namespace vok::cli
