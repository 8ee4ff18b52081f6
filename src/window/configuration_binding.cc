#include "window/configuration_binding.h"

#include <QObject>
#include <QRect>
#include <cmath>

#include "window/main_window.h"

namespace vok::window {
namespace {

int WholeTwips(double twips) { return static_cast<int>(std::nearbyint(twips)); }

// The text lines: which field each fills and where the record keeps it.
struct TextLine {
  ConfigLine line;
  const char* field;
  std::string ConfigurationRecord::*text;
};
constexpr TextLine kTextLines[] = {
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

}  // namespace

ConfigurationRecord ReadConfigurationRecord(MainWindow& window) {
  ConfigurationRecord r;
  const QRect rect = window.RectTwips();
  r.top = rect.y();
  r.left = rect.x();
  r.width = rect.width();
  r.height = rect.height();
  r.service_position = window.database_position();
  for (const TextLine& text_line : kTextLines)
    r.*text_line.text = window.FieldText(text_line.field);
  r.max_links_index = window.max_links_index();
  r.browser_path = window.browser_path();
  r.text_box_color = window.text_box_color();
  r.frame_color = window.frame_color();
  r.background_color = window.background_color();
  r.link_placement = static_cast<std::int16_t>(window.LinkPlacement());
  return r;
}

void ApplyConfigurationLine(MainWindow& window, ConfigLine line, const ConfigurationRecord& r) {
  for (const TextLine& text_line : kTextLines) {
    if (text_line.line != line) continue;
    window.SetFieldText(text_line.field, r.*text_line.text);
    return;
  }
  QRect rect = window.RectTwips();
  switch (line) {
    case ConfigLine::kTop:
      rect.moveTop(WholeTwips(r.top));
      break;
    case ConfigLine::kLeft:
      rect.moveLeft(WholeTwips(r.left));
      break;
    case ConfigLine::kWidth:
      rect.setWidth(WholeTwips(r.width));
      break;
    case ConfigLine::kHeight:
      rect.setHeight(WholeTwips(r.height));
      break;
    case ConfigLine::kServicePosition:
      window.SetDatabasePosition(r.service_position);
      return;
    case ConfigLine::kMaxLinksIndex:
      window.SetMaxLinksIndex(r.max_links_index);
      return;
    case ConfigLine::kBrowserPath:
      window.set_browser_path(r.browser_path);
      return;
    case ConfigLine::kTextBoxColor:
      window.SetTextBoxColor(r.text_box_color);
      return;
    case ConfigLine::kFrameColor:
      window.SetFrameColor(r.frame_color);
      return;
    case ConfigLine::kBackgroundColor:
      window.SetBackgroundColor(r.background_color);
      return;
    case ConfigLine::kLinkPlacement:
      window.SetLinkPlacement(r.link_placement);
      return;
    default:
      return;
  }
  window.SetRectTwips(rect);
}

void LoadWindowConfiguration(MainWindow& window, const ConfigurationFiles& files) {
  ConfigurationRecord record = ReadConfigurationRecord(window);
  LoadConfiguration(&record, window, files,
                    [&window](ConfigLine line, const ConfigurationRecord& loaded) {
                      ApplyConfigurationLine(window, line, loaded);
                    });
}

void SaveWindowConfiguration(MainWindow& window, const ConfigurationFiles& files,
                             platform::Dialogs& dialogs) {
  SaveConfiguration(ReadConfigurationRecord(window), window, files, dialogs);
}

void ConnectSaveConfiguration(MainWindow& window, platform::Dialogs& dialogs) {
  QObject::connect(&window, &MainWindow::SaveConfigurationRequested, &window, [&window, &dialogs] {
    SaveWindowConfiguration(window, CurrentConfigurationFiles(), dialogs);
  });
}

}  // namespace vok::window
