#pragma once

#include "config/configuration_file.h"
#include "platform/dialogs.h"

namespace vok::window {

class MainWindow;

// The settings of window as the configuration file saves them: its outer
// rectangle in twips, the selected service, the nine texts and the window
// state.
config::ConfigurationRecord ReadConfigurationRecord(MainWindow& window);

// Applies one line of a loaded record to window: moves or sizes it, selects a
// service, a "Max Links" or a placement button, fills a field (a timeout
// field's 60-second cap applies), sets the browser path, or stores and
// repaints one colour.
void ApplyConfigurationLine(MainWindow& window, config::ConfigLine line,
                            const config::ConfigurationRecord& record);

// Loads the file into window line by line and logs the outcome in window's
// message log. The start-up calls it once the defaults are set and before
// the window is shown, so that a restored size and place are those it opens
// with.
void LoadWindowConfiguration(MainWindow& window, const config::ConfigurationFiles& files);

// "&Save configuration": writes the window's settings and logs the outcome.
// The question before the default file is created goes to dialogs.
void SaveWindowConfiguration(MainWindow& window, const config::ConfigurationFiles& files,
                             platform::Dialogs& dialogs);

// Makes "&Save configuration" of window save into the files named at the
// moment of the choice (CurrentConfigurationFiles). dialogs must outlive
// window.
void ConnectSaveConfiguration(MainWindow& window, platform::Dialogs& dialogs);

}  // namespace vok::window
