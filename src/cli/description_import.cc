#include "cli/description_import.h"

#include <QFile>

#include "cli/cli_options.h"
#include "platform/byte_text.h"
#include "platform/quoted.h"
#include "services/opensearch_description.h"

namespace vok::cli {

int ImportDescription(const std::string& path, std::string* out, std::string* error) {
  const std::string named = std::string(kProgramName) + ": " + platform::Quoted(path) + ": ";
  QFile file(platform::FromBytes(path));
  if (!file.open(QIODevice::ReadOnly)) {
    *error = named + "cannot read the search description: " + file.errorString().toStdString();
    return 2;
  }
  const QByteArray bytes = file.read(static_cast<qint64>(kMaxDescriptionBytes) + 1);
  if (static_cast<std::size_t>(bytes.size()) > kMaxDescriptionBytes) {
    *error = named + "larger than " + std::to_string(kMaxDescriptionBytes) +
             " bytes, which no search description is";
    return 2;
  }
  services::ImportedService imported;
  std::string reason;
  if (!services::ImportOpenSearch(std::string_view(bytes.constData(), bytes.size()), &imported,
                                  &reason)) {
    *error = named + reason;
    return 1;
  }
  *out = "; Made by " + std::string(kProgramName) +
         " --import-opensearch from a search description; add it to services.ini.\n" +
         imported.section;
  return 0;
}

}  // namespace vok::cli
