#pragma once

#include <cstdint>
#include <string>

#include "platform/colour.h"
#include "platform/output_defaults.h"

namespace vok::config {

// The settings that survive from one start to the next, one member per line
// of the twenty-line configuration file, in file order. The member defaults
// are the settings of a window just started, and so the one source of the
// defaults: the window takes its initial texts and state from them, the
// command-line front end its field values, and the loader starts from them.
// Two values are not fixed here: the position, which the window takes from
// the screen, and the output directory, which DefaultConfigurationRecord
// fills in from the platform.
struct ConfigurationRecord {
  double top = 0;                                             // line 1, twips
  double left = 0;                                            // line 2, twips
  double width = 7965;                                        // line 3, twips
  double height = 6135;                                       // line 4, twips
  int service_position = 0;                                   // line 5: 0.., -1 none
  std::string search_text;                                    // line 6, SearchTextBox
  std::string skip_from_text;                                 // line 7, FromBox
  std::string skip_to_text;                                   // line 8, ToBox
  std::string page_dir_text;                                  // line 9, PageDirBox
  std::string page_prefix_text = "prefix";                    // line 10, PagePrefixBox
  std::string database_timeout_text = "30";                   // line 11, DatabaseTimeoutBox
  std::string page_timeout_text = "30";                       // line 12, PageTimeoutBox
  int max_links_index = 0;                                    // line 13: 0..6, see kLinkLimits
  std::string browser_path;                                   // line 14, BrowserPath
  platform::Colour text_box_color = platform::kWhite;         // line 15
  platform::Colour frame_color = platform::kLightGrey;        // line 16
  platform::Colour background_color = platform::kTeal;        // line 17
  std::string index_name_text = platform::kDefaultIndexName;  // line 18, FetchedHtmText
  std::string max_down_text = std::to_string(platform::kDefaultPageBytes);  // line 19, MaxDownText
  std::int16_t link_placement = 1;  // line 20: 0 top, 1 bottom

  bool operator==(const ConfigurationRecord&) const = default;
};

// The record of a window just started, with the platform's default output
// directory in line 9.
ConfigurationRecord DefaultConfigurationRecord();

// The lines of the file by number; the value is the line number.
enum class ConfigLine {
  kTop = 1,
  kLeft,
  kWidth,
  kHeight,
  kServicePosition,
  kSearchText,
  kSkipFromText,
  kSkipToText,
  kPageDirText,
  kPagePrefixText,
  kDatabaseTimeoutText,
  kPageTimeoutText,
  kMaxLinksIndex,
  kBrowserPath,
  kTextBoxColor,
  kFrameColor,
  kBackgroundColor,
  kIndexNameText,
  kMaxDownText,
  kLinkPlacement,
};
inline constexpr int kConfigLineCount = 20;

// The nine lines that hold the text of a window field: the line, the name of
// the field and where the record keeps the text.
struct TextFieldLine {
  ConfigLine line;
  const char* field;
  std::string ConfigurationRecord::*text;
};
inline constexpr TextFieldLine kTextFieldLines[] = {
    {ConfigLine::kSearchText, "SearchTextBox", &ConfigurationRecord::search_text},
    {ConfigLine::kSkipFromText, "FromBox", &ConfigurationRecord::skip_from_text},
    {ConfigLine::kSkipToText, "ToBox", &ConfigurationRecord::skip_to_text},
    {ConfigLine::kPageDirText, "PageDirBox", &ConfigurationRecord::page_dir_text},
    {ConfigLine::kPagePrefixText, "PagePrefixBox", &ConfigurationRecord::page_prefix_text},
    {ConfigLine::kDatabaseTimeoutText, "DatabaseTimeoutBox",
     &ConfigurationRecord::database_timeout_text},
    {ConfigLine::kPageTimeoutText, "PageTimeoutBox", &ConfigurationRecord::page_timeout_text},
    {ConfigLine::kIndexNameText, "FetchedHtmText", &ConfigurationRecord::index_name_text},
    {ConfigLine::kMaxDownText, "MaxDownText", &ConfigurationRecord::max_down_text},
};

}  // namespace vok::config
