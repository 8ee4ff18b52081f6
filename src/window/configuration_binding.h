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

// Selects the service whose name the window's settings store keeps
// (config::kSavedServiceKey), whatever place it has in the list now. A name
// the list no longer has selects the first service instead, and the log
// says so: "The saved service "NAME" is no longer in the services file;
// "Alta Vista" is selected". Without a store, or without a saved name,
// the selection stays as it was.
void RestoreSavedService(MainWindow& window);

// Loads the file into window line by line and logs the outcome in window's
// message log, then restores the saved service by its name
// (RestoreSavedService), which takes the place of the selection the file's
// line 5 made. The start-up calls it once the defaults are set and before
// the window is shown, so that a restored size and place are those it opens
// with.
void LoadWindowConfiguration(MainWindow& window, const config::ConfigurationFiles& files);

// "&Save configuration": writes the window's settings and logs the outcome.
// The question before the default file is created goes to dialogs. Once the
// file is saved, the selected service's name goes into the window's
// settings store too (made beside the configuration file when there is
// none yet), and the log says where, or why not.
void SaveWindowConfiguration(MainWindow& window, const config::ConfigurationFiles& files,
                             platform::Dialogs& dialogs);

// Makes "&Save configuration" of window save into the files named at the
// moment of the choice (CurrentConfigurationFiles). dialogs must outlive
// window.
void ConnectSaveConfiguration(MainWindow& window, platform::Dialogs& dialogs);

}  // namespace vok::window
