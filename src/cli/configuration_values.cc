#include "cli/configuration_values.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "services/database_table.h"
#include "window/configuration_file.h"

namespace vok::cli {
namespace {

// The numbers on the window's seven "Max Links" buttons; the file stores the
// index of the selected one.
constexpr std::array<int, 7> kMaxLinksButtons = {10, 50, 100, 500, 1000, 5000, 10000};

// The text fields and the lines that hold them.
using TextField = std::string run::RunFields::*;
using TextLine = std::string window::ConfigurationRecord::*;
constexpr std::pair<TextField, TextLine> kTextLines[] = {
    {&run::RunFields::search_text, &window::ConfigurationRecord::search_text},
    {&run::RunFields::skip_from_text, &window::ConfigurationRecord::skip_from_text},
    {&run::RunFields::skip_to_text, &window::ConfigurationRecord::skip_to_text},
    {&run::RunFields::page_dir_text, &window::ConfigurationRecord::page_dir_text},
    {&run::RunFields::page_prefix, &window::ConfigurationRecord::page_prefix_text},
    {&run::RunFields::database_timeout_text, &window::ConfigurationRecord::database_timeout_text},
    {&run::RunFields::page_timeout_text, &window::ConfigurationRecord::page_timeout_text},
    {&run::RunFields::index_name_text, &window::ConfigurationRecord::index_name_text},
};

template <typename Range, typename Value>
int IndexOf(const Range& range, const Value& value, int missing) {
  const auto found = std::find(range.begin(), range.end(), value);
  return found == range.end() ? missing : static_cast<int>(found - range.begin());
}

}  // namespace

void LoadConfigurationFile(const std::string& path, FieldValues* values,
                           platform::MessageLog& log) {
  const std::vector<std::string> names = services::BuiltInDatabaseNames();
  run::RunFields& f = values->fields;

  window::ConfigurationRecord record = window::DefaultConfigurationRecord();
  record.service_position = IndexOf(names, f.database_name, -1);
  for (const auto& [field, line] : kTextLines) record.*line = f.*field;
  record.max_links_index = IndexOf(kMaxLinksButtons, f.max_links, 0);
  record.max_down_text = values->byte_limit_text;
  record.link_placement = static_cast<std::int16_t>(values->link_placement);

  window::LoadConfiguration(&record, log, window::ConfigurationFiles{path, {}});

  // A position outside the list leaves no service selected.
  const bool listed =
      record.service_position >= 0 && record.service_position < static_cast<int>(names.size());
  f.database_name = listed ? names[static_cast<std::size_t>(record.service_position)] : "";
  for (const auto& [field, line] : kTextLines) f.*field = record.*line;
  f.max_links = kMaxLinksButtons[static_cast<std::size_t>(
      std::clamp(record.max_links_index, 0, static_cast<int>(kMaxLinksButtons.size()) - 1))];
  values->byte_limit_text = record.max_down_text;
  values->link_placement = record.link_placement;
}

}  // namespace vok::cli
