#pragma once

// A loopback server that answers each path from a table, and 404 for the
// rest: the linked pages and result pages of a whole run.

#include <map>
#include <string>

#include "support/loopback_server.h"

namespace vok::testing {

struct RoutedSite {
  std::map<std::string, Reply> routes;
  LoopbackServer server{[this](const std::string& request) {
    const auto found = routes.find(LoopbackServer::PathOf(request));
    return found != routes.end() ? found->second
                                 : Reply::Answer(HttpAnswer("gone", "404 Not Found"));
  }};
  // A page of body, with the status 200 and the type text/html.
  void Page(const std::string& path, const std::string& body) {
    routes[path] = Reply::Answer(HttpAnswer(body));
  }
};

}  // namespace vok::testing
