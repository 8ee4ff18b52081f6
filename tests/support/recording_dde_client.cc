/*
 * Stores the four strings of each request as one record, in call order, and sends nothing.
 */
#include "recording_dde_client.h"

namespace vok::testing {

void RecordingDdeClient::Request(const std::string& service, const std::string& topic,
                                 const std::string& item, const std::string& server_program) {
  calls_.push_back({service, topic, item, server_program});
}

}  // namespace vok::testing
