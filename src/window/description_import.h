#pragma once

#include <string>

#include "config/settings_store.h"
#include "platform/dialogs.h"

namespace vok::window {

// The filter of the open-file dialog that asks for a search description,
// and the name the dialog gives back when it is cancelled.
inline constexpr const char* kDescriptionFileName = "*.xml";
inline constexpr const char* kDescriptionFilter =
    "Search descriptions (*.xml *.osdx);;All files (*)";

// The settings window's "Import search description...": asks for a file
// through dialogs, reads it as vok-cli --import-opensearch does
// (config::ReadDescriptionFile, services::ImportOpenSearch), makes sure the
// store's file would take the section (a name already taken is refused with
// the reader's reason before anything is asked), shows the section and what
// the description offers that it could not take in a yes-or-no message box,
// and on yes adds the section to the store's file. The service table is
// built at start-up, so the new service is listed from the next start.
// Returns the one sentence that tells the outcome, for the settings window
// to show; empty when the file dialog was cancelled.
std::string ImportSearchDescription(platform::Dialogs& dialogs, config::SettingsStore& store);

}  // namespace vok::window
