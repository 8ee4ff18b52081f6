#include "platform/qt/qt_program_starter.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "platform/byte_text.h"

namespace vok::platform {

namespace {

bool StartDetached(const QString& program, const std::vector<std::string>& arguments,
                   std::string* error_text) {
  QStringList texts;
  for (const std::string& argument : arguments) texts << FromBytes(argument);
  QProcess process;
  process.setProgram(program);
  process.setArguments(texts);
  if (process.startDetached()) return true;
  if (error_text != nullptr) *error_text = ToBytes(process.errorString());
  return false;
}

}  // namespace

bool QtProgramStarter::Start(const std::string& path, const std::vector<std::string>& arguments,
                             std::string* error_text) {
  const QString name = FromBytes(path);
  // A name without a directory would otherwise be searched along PATH and
  // could start some other program than the one the user chose.
  return StartDetached(name.isEmpty() ? name : QFileInfo(name).absoluteFilePath(), arguments,
                       error_text);
}

bool QtProgramStarter::OpenWithDesktop(const std::string& address, std::string* error_text) {
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) {
    if (error_text != nullptr) *error_text = "xdg-open was not found on the PATH";
    return false;
  }
  if (StartDetached(opener, {address}, error_text)) return true;
  if (error_text != nullptr) *error_text = "xdg-open: " + *error_text;
  return false;
}

}  // namespace vok::platform
