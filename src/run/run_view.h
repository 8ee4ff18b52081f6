#pragma once

#include <string>

#include "platform/colour.h"

namespace vok::run {

// The fields a run reads when it starts, as texts the way the window shows
// them.
struct RunFields {
  std::string search_text;            // SearchTextBox
  std::string page_prefix;            // PagePrefixBox
  std::string skip_from_text;         // FromBox
  std::string skip_to_text;           // ToBox
  std::string page_dir_text;          // PageDirBox
  std::string database_name;          // DBComboBox, the selected name (empty: none)
  std::string index_name_text;        // FetchedHtmText
  std::string database_timeout_text;  // DatabaseTimeoutBox, seconds
  std::string page_timeout_text;      // PageTimeoutBox, seconds
  int max_links = 10;                 // the number on the selected Max Links button
};

// The controls a run may focus when a start-up check fails.
enum class Field { kSearchText, kPagePrefix, kFromBox, kPageDir, kStopButton };

// What a run needs of its front end (the window, the command line, a test).
class RunView {
 public:
  virtual ~RunView() = default;

  virtual RunFields ReadFields() = 0;
  // Read anew for every page.
  virtual std::string ByteLimitText() = 0;  // MaxDownText
  virtual int LinkPlacement() = 0;          // 0 top, 1 bottom, other: none

  // Colours the state light; clickable only while fetching a linked page.
  virtual void SetStateLight(platform::Colour colour, bool clickable) = 0;
  // The two counters; an empty text blanks them.
  virtual void ShowLinksFollowed(const std::string& text) = 0;
  virtual void ShowPagesFetched(const std::string& text) = 0;
  // Running: Start hidden, Stop shown with the focus, input frames disabled.
  // Idle: the reverse, focus in the search field.
  virtual void SetRunning(bool running) = 0;
  virtual void SetBusyPointer(bool busy) = 0;
  virtual void Focus(Field field) = 0;
};

}  // namespace vok::run
