#pragma once

#include <string>

#include "platform/dde_client.h"

namespace vok::platform {

// The DDE client of a platform without DDE. A running browser is asked to
// open an address by starting its program with the address as the one
// argument; the program hands the address to the instance already running
// (or opens a window of its own). Only the WWW_OpenURL topic is understood;
// every other request, and every failure, is ignored.
class PosixDdeClient : public DdeClient {
 public:
  void Request(const std::string& service, const std::string& topic, const std::string& item,
               const std::string& server_program) override;
};

// The address field of a WWW_OpenURL item: the item without its last three
// comma-separated fields (file name, window identifier, flags), so an address
// that itself holds commas stays whole. An item with fewer fields is all
// address.
std::string AddressOfOpenUrlItem(const std::string& item);

}  // namespace vok::platform
