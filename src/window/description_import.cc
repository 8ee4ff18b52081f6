#include "window/description_import.h"

#include "config/description_file.h"
#include "platform/quoted.h"
#include "services/opensearch_description.h"

namespace vok::window {
namespace {

constexpr const char* kTitle = "Import search description";
constexpr const char* kNextStart = "The new service is listed from the next start of Vok.";

std::string NotImported(const std::string& reason) { return "Nothing was imported: " + reason; }

// The question of the message box: where the section goes, the section
// itself, and what it could not take.
std::string Question(const config::SettingsStore& store,
                     const services::ImportedService& imported) {
  std::string text =
      store.Path().empty()
          ? "Create the services file " + platform::Quoted(store.PathToCreate()) +
                " with this section?"
          : "Add this section to the services file " + platform::Quoted(store.Path()) + "?";
  text += "\n\n" + imported.section + "\n";
  if (imported.not_taken.empty()) {
    text += "Nothing the description offers was left out.";
  } else {
    text += "Not taken from the description:";
    for (const std::string& note : imported.not_taken) text += "\n" + note + ".";
  }
  return text + "\n\n" + kNextStart;
}

}  // namespace

std::string ImportSearchDescription(platform::Dialogs& dialogs, config::SettingsStore& store) {
  const std::string path = dialogs.OpenFile(kDescriptionFileName, kDescriptionFilter);
  if (path == kDescriptionFileName) return {};
  std::string bytes;
  std::string reason;
  if (!config::ReadDescriptionFile(path, &bytes, &reason))
    return NotImported(platform::Quoted(path) + ": " + reason);
  services::ImportedService imported;
  if (!services::ImportOpenSearch(bytes, &imported, &reason))
    return NotImported(platform::Quoted(path) + ": " + reason);
  if (!store.CheckSection(imported.section, &reason)) return NotImported(reason);
  if (dialogs.ShowMessage(Question(store, imported), kTitle, platform::MessageButtons::kYesNo,
                          platform::MessageIcon::kQuestion) != platform::MessageAnswer::kYes)
    return "Nothing was imported.";
  if (!store.AddSection(imported.section, &reason)) return NotImported(reason);
  return "Added [service:" + imported.name + "] to file " + platform::Quoted(store.Path()) + ". " +
         kNextStart;
}

}  // namespace vok::window
