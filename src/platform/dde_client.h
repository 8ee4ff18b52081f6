#pragma once

#include <string>

namespace vok::platform {

// The client end of a Dynamic Data Exchange conversation with a running
// program, used to ask a browser to open an address.
class DdeClient {
 public:
  virtual ~DdeClient() = default;
  // Opens a conversation with the server that answers service and topic,
  // sends it one request for item and ends the conversation. server_program
  // is the path of the server's program file, for platforms that reach a
  // running program through it. Every failure (no server, a refused
  // conversation or request, a time-out) is ignored: nothing is reported and
  // the call simply returns.
  virtual void Request(const std::string& service, const std::string& topic,
                       const std::string& item, const std::string& server_program) = 0;
};

}  // namespace vok::platform
