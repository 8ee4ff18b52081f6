#pragma once

#include <string>

#include "support/loopback_server.h"

namespace vok::testing {

// A LoopbackServer handler that serves the files of folder as a web site:
// "GET /css/main.css" answers with folder/css/main.css, its Content-Type
// by its name (QMimeDatabase) and its Content-Length; a path that leaves
// the folder, names no file or holds a query is answered "404 Not Found".
LoopbackServer::Handler ServeFolder(std::string folder);

// "HTTP/1.0 200 OK" with this Content-Type and a Content-Length, then body.
std::string HttpFile(const std::string& body, const std::string& content_type);

}  // namespace vok::testing
