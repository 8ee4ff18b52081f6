#include "window/configuration_binding.h"

#include <QObject>
#include <cmath>
#include <limits>

#include "config/settings_store.h"
#include "platform/quoted.h"
#include "window/main_window.h"

namespace vok::window {
namespace {

using config::ConfigLine;
using config::ConfigurationRecord;
using config::kTextFieldLines;
using config::TextFieldLine;

// The whole number of twips nearest to twips, held to what an int holds.
int WholeTwips(double twips) {
  constexpr double kLeast = std::numeric_limits<int>::min();
  constexpr double kMost = std::numeric_limits<int>::max();
  // The negated test is deliberate: a comparison with NaN is false, so "twips < kLeast" would let
  // NaN through to the cast, which is undefined for values an int cannot hold.
  if (!(twips >= kLeast)) return std::numeric_limits<int>::min();  // NaN too
  if (twips >= kMost) return std::numeric_limits<int>::max();
  // In the default rounding mode a half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and
  // 1439.6 gives 1440.
  return static_cast<int>(std::nearbyint(twips));
}

// The selected service's name beside the window's other settings, so that
// the next start finds it whatever place it has in the list then.
void SaveServiceName(MainWindow& window) {
  config::SettingsStore* store = window.settings_store();
  if (store == nullptr) return;
  const config::SettingValue service{std::string(config::kWindowSection),
                                     std::string(config::kSavedServiceKey), window.database_name()};
  std::string error;
  if (store->Save({&service, 1}, &error))
    window.LogMessage("Selected service saved in file " + platform::Quoted(store->Path()));
  else
    window.LogMessage("Could not save the selected service: " + error);
}

}  // namespace

void RestoreSavedService(MainWindow& window) {
  config::SettingsStore* store = window.settings_store();
  if (store == nullptr) return;
  const std::optional<std::string> name =
      store->Value(config::kWindowSection, config::kSavedServiceKey);
  if (!name || name->empty() || window.SelectDatabaseName(*name)) return;
  window.SetDatabasePosition(config::DefaultConfigurationRecord().service_position);
  window.LogMessage("The saved service " + platform::Quoted(*name) +
                    " is no longer in the services file; " +
                    platform::Quoted(window.database_name()) + " is selected");
}

ConfigurationRecord ReadConfigurationRecord(MainWindow& window) {
  ConfigurationRecord r;
  const TwipsBox rect = window.RectTwips();
  r.top = rect.top;
  r.left = rect.left;
  r.width = rect.width;
  r.height = rect.height;
  r.service_position = window.database_position();
  for (const TextFieldLine& text_line : kTextFieldLines)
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
  for (const TextFieldLine& text_line : kTextFieldLines) {
    if (text_line.line != line) continue;
    window.SetFieldText(text_line.field, r.*text_line.text);
    return;
  }
  // Each of the four lines moves or sizes the window on its own, keeping the
  // other three numbers as the window has them.
  TwipsBox rect = window.RectTwips();
  // Cases that change rect break out to the SetRectTwips call at the end; the others return, so
  // that setting a colour or a service does not also move the window. With the window at top 100
  // and left 200, a kLeft line of 300.4 sets left 300 and keeps top 100.
  switch (line) {
    case ConfigLine::kTop:
      rect.top = WholeTwips(r.top);
      break;
    case ConfigLine::kLeft:
      rect.left = WholeTwips(r.left);
      break;
    case ConfigLine::kWidth:
      rect.width = WholeTwips(r.width);
      break;
    case ConfigLine::kHeight:
      rect.height = WholeTwips(r.height);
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

void LoadWindowConfiguration(MainWindow& window, const config::ConfigurationFiles& files) {
  ConfigurationRecord record = ReadConfigurationRecord(window);
  config::LoadConfiguration(
      &record, window, files,
      [&window](ConfigLine line, const ConfigurationRecord& loaded) {
        ApplyConfigurationLine(window, line, loaded);
      },
      window.database_count());
  RestoreSavedService(window);
}

void SaveWindowConfiguration(MainWindow& window, const config::ConfigurationFiles& files,
                             platform::Dialogs& dialogs) {
  if (config::SaveConfiguration(ReadConfigurationRecord(window), window, files, dialogs))
    SaveServiceName(window);
}

void ConnectSaveConfiguration(MainWindow& window, platform::Dialogs& dialogs) {
  // The lambda holds references to window and dialogs; window is also the context object, so the
  // connection ends with it.
  QObject::connect(&window, &MainWindow::SaveConfigurationRequested, &window, [&window, &dialogs] {
    SaveWindowConfiguration(window, config::CurrentConfigurationFiles(), dialogs);
  });
}

}  // namespace vok::window
