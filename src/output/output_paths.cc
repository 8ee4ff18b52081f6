#include "output/output_paths.h"

#include "platform/output_defaults.h"

namespace vok::output {

// Nothing is normalised: a directory that already ends in the separator
// gets a second one, as the user typed it.
std::string IndexPathOf(const std::string& output_dir, const std::string& index_name,
                        platform::PathStyle style) {
  return output_dir + platform::Separator(style) +
         (index_name.empty() ? std::string(platform::kDefaultIndexName) : index_name);
}

OutputPaths MakeOutputPaths(const std::string& output_dir, const std::string& index_name,
                            const std::string& prefix, platform::PathStyle style) {
  const std::string sep = platform::Separator(style);
  OutputPaths paths;
  paths.output_dir = output_dir;
  paths.index_path = IndexPathOf(output_dir, index_name, style);
  paths.bad_links_path = output_dir + sep + kBadLinksName;
  paths.page_stem = output_dir + sep + prefix;
  return paths;
}

}  // namespace vok::output
