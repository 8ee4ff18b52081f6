/*
 * Takes the member defaults and replaces just the output directory, which the platform supplies.
 */
#include "config/configuration_record.h"

#include "platform/path_rules.h"

namespace vok::config {

ConfigurationRecord DefaultConfigurationRecord() {
  ConfigurationRecord record;
  record.page_dir_text = platform::DefaultOutputDir();
  return record;
}

}  // namespace vok::config
