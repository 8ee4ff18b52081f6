#pragma once

#include <string>
#include <vector>

#include "platform/dde_client.h"

namespace vok::testing {

// A DDE client with no server behind it: it keeps every request it was asked
// to send.
class RecordingDdeClient : public platform::DdeClient {
 public:
  struct Call {
    std::string service;
    std::string topic;
    std::string item;
    std::string server_program;
  };

  void Request(const std::string& service, const std::string& topic, const std::string& item,
               const std::string& server_program) override;

  const std::vector<Call>& calls() const { return calls_; }

 private:
  std::vector<Call> calls_;
};

}  // namespace vok::testing
