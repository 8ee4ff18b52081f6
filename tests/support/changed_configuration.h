#pragma once

#include "config/configuration_record.h"
#include "platform/colour.h"

namespace vok::testing {

// A configuration that differs from the window's defaults in every line,
// with values a window can show exactly.
inline config::ConfigurationRecord ChangedConfiguration() {
  config::ConfigurationRecord r;
  r.top = 1500;
  r.left = 1200;
  r.width = 9000;
  r.height = 7500;
  r.service_position = 3;  // "Lycos"
  r.search_text = "offline \"reading\"";
  r.skip_from_text = "2";
  r.skip_to_text = "9";
  r.page_dir_text = "/srv/pages dir";
  r.page_prefix_text = "pg";
  r.database_timeout_text = "45";
  r.page_timeout_text = "7";
  r.max_links_index = 4;
  r.browser_path = "/opt/Netscape/netscape";
  r.text_box_color = platform::kRed;
  r.frame_color = platform::kGreen;
  r.background_color = platform::kBlue;
  r.index_name_text = "index.htm";
  r.max_down_text = "5000";
  r.link_placement = 0;
  return r;
}

}  // namespace vok::testing
