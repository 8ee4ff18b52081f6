/*
 * Serves a folder to tests over HTTP: the handler from ServeFolder turns a request's path into a
 * file name and wraps the file's bytes with HttpFile.
 */
#include "support/site_folder.h"

#include <QFileInfo>
#include <QMimeDatabase>

#include "support/temp_dir.h"

namespace vok::testing {

std::string HttpFile(const std::string& body, const std::string& content_type) {
  return "HTTP/1.0 200 OK\r\nContent-Type: " + content_type +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

LoopbackServer::Handler ServeFolder(std::string folder) {
  return [folder = std::move(folder)](const std::string& request) {
    const std::string path = LoopbackServer::PathOf(request);
    const Reply missing = Reply::Answer(HttpAnswer("no such file", "404 Not Found"));
    // Any ".." is refused, even inside a name such as "a..b.css".
    if (!path.starts_with('/') || path.find("..") != std::string::npos ||
        path.find('?') != std::string::npos) {
      return missing;
    }
    const QString file = QString::fromStdString(folder + path);
    // A folder is no file, so "/" is answered 404 too.
    if (!QFileInfo(file).isFile()) return missing;
    // MatchExtension goes by the name alone; the content has no say.
    const QString type =
        QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension).name();
    return Reply::Answer(HttpFile(ReadFile(file.toStdString()), type.toStdString()));
  };
}

}  // namespace vok::testing
