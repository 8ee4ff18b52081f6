#include "platform/qt/qt_program_starter.h"

#include <QFileInfo>
#include <QProcess>

#include "platform/byte_text.h"

namespace vok::platform {

bool StartDetachedProgram(const std::string& path, const QStringList& arguments,
                          std::string* error_text) {
  const QString name = FromBytes(path);
  QProcess process;
  // A name without a directory would otherwise be searched along PATH and
  // could start some other program than the one the user chose.
  process.setProgram(name.isEmpty() ? name : QFileInfo(name).absoluteFilePath());
  process.setArguments(arguments);
  if (process.startDetached()) return true;
  if (error_text != nullptr) *error_text = ToBytes(process.errorString());
  return false;
}

bool QtProgramStarter::Start(const std::string& path, std::string* error_text) {
  return StartDetachedProgram(path, {}, error_text);
}

}  // namespace vok::platform
