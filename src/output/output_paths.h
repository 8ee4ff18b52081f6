#pragma once

#include <string>

#include "platform/path_rules.h"

namespace vok::output {

// The places of a run's files inside its output directory (already in full
// form, see platform::GetFullPath).
struct OutputPaths {
  std::string output_dir;
  std::string index_path;      // output_dir + sep + index name, "fetched.htm" when empty
  std::string bad_links_path;  // output_dir + sep + "badlinks.htm"
  std::string page_stem;       // output_dir + sep + prefix
};

inline constexpr const char* kBadLinksName = "badlinks.htm";

OutputPaths MakeOutputPaths(const std::string& output_dir, const std::string& index_name,
                            const std::string& prefix, platform::PathStyle style);

// output_dir + sep + (index_name, or "fetched.htm" when empty).
std::string IndexPathOf(const std::string& output_dir, const std::string& index_name,
                        platform::PathStyle style);

}  // namespace vok::output
