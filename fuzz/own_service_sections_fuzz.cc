// Feeds arbitrary services files to the reader of their [service:NAME]
// sections: it never faults, and every service it accepts can be run (a
// name, a host, "{terms}" in its path, one way to the next page at most).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/own_service_sections.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<vok::services::OwnService> services;
  std::string error;
  if (!vok::frontend::ReadOwnServices(text, &services, &error)) {
    if (error.empty() || !services.empty()) std::abort();
    return 0;
  }
  for (const auto& service : services) {
    if (service.name.empty() || service.host.empty() || service.own_domains.empty()) std::abort();
    if (service.query_path.find("{terms}") == std::string::npos) std::abort();
    if (!service.query_path.starts_with('/')) std::abort();
    if (!service.offset_parameter.empty() &&
        (!service.next_marker.empty() || service.results_per_page < 1))
      std::abort();
  }
  return 0;
}
