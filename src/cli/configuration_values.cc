/*
 * Carries settings between a run's field values and the record type that the configuration reader
 * works on. Loading takes three steps: RecordOf turns the current values into a record, the reader
 * changes that record in place, and TakeRecord writes it back over the values. What the reader
 * leaves alone therefore returns as it was, as long as the record can express it.
 */
#include "cli/configuration_values.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "config/configuration_file.h"
#include "config/link_limits.h"
#include "services/database_table.h"

namespace vok::cli {
namespace {

using config::ConfigurationRecord;

// The text fields and the lines that hold them.
using TextField = std::string run::RunFields::*;
using TextLine = std::string ConfigurationRecord::*;
// RecordOf and TakeRecord both walk this table, so the two directions cannot pair a text
// differently. A text field without a row here would never receive what the file says.
constexpr std::pair<TextField, TextLine> kTextLines[] = {
    {&run::RunFields::search_text, &ConfigurationRecord::search_text},
    {&run::RunFields::skip_from_text, &ConfigurationRecord::skip_from_text},
    {&run::RunFields::skip_to_text, &ConfigurationRecord::skip_to_text},
    {&run::RunFields::page_dir_text, &ConfigurationRecord::page_dir_text},
    {&run::RunFields::page_prefix, &ConfigurationRecord::page_prefix_text},
    {&run::RunFields::database_timeout_text, &ConfigurationRecord::database_timeout_text},
    {&run::RunFields::page_timeout_text, &ConfigurationRecord::page_timeout_text},
    {&run::RunFields::index_name_text, &ConfigurationRecord::index_name_text},
};

// The caller picks the result for a value not found: -1 for the service, which TakeRecord reads as
// none selected, and 0 for the link limit, which is the first entry of kLinkLimits.
template <typename Range, typename Value>
int IndexOf(const Range& range, const Value& value, int missing) {
  const auto found = std::find(range.begin(), range.end(), value);
  return found == range.end() ? missing : static_cast<int>(found - range.begin());
}

// What of values the file holds, over the defaults of the rest.
ConfigurationRecord RecordOf(const FieldValues& values, const std::vector<std::string>& names) {
  const run::RunFields& f = values.fields;
  ConfigurationRecord record = config::DefaultConfigurationRecord();
  record.service_position = IndexOf(names, f.database_name, -1);
  for (const auto& [field, line] : kTextLines) record.*line = f.*field;
  record.max_links_index = IndexOf(config::kLinkLimits, f.max_links, 0);
  record.max_down_text = values.byte_limit_text;
  record.link_placement = static_cast<std::int16_t>(values.link_placement);
  return record;
}

// The field values the settings of record stand for.
void TakeRecord(const ConfigurationRecord& record, const std::vector<std::string>& names,
                FieldValues* values) {
  run::RunFields& f = values->fields;
  // A position outside the list leaves no service selected.
  const bool listed =
      record.service_position >= 0 && record.service_position < static_cast<int>(names.size());
  // With five names, positions 0 to 4 select one, while -1 and 5 both give an empty name.
  f.database_name = listed ? names[static_cast<std::size_t>(record.service_position)] : "";
  for (const auto& [field, line] : kTextLines) f.*field = record.*line;
  // An index out of range takes the nearest end of the list: a negative one the first limit, one
  // too large the last.
  f.max_links = config::kLinkLimits[static_cast<std::size_t>(
      std::clamp(record.max_links_index, 0, static_cast<int>(config::kLinkLimits.size()) - 1))];
  values->byte_limit_text = record.max_down_text;
  values->link_placement = record.link_placement;
}

}  // namespace

FieldValues DefaultFieldValues() {
  FieldValues values;
  TakeRecord(config::DefaultConfigurationRecord(), services::BuiltInDatabaseNames(), &values);
  return values;
}

void LoadConfigurationFile(const std::string& path, FieldValues* values, platform::MessageLog& log,
                           const std::vector<std::string>& database_names) {
  // Both conversions and the count given to the reader must come from the same list, since a
  // position means a service only within the list it was taken from.
  ConfigurationRecord record = RecordOf(*values, database_names);
  config::LoadConfiguration(&record, log, config::ConfigurationFiles{path, {}}, {},
                            static_cast<int>(database_names.size()));
  TakeRecord(record, database_names, values);
}

}  // namespace vok::cli
