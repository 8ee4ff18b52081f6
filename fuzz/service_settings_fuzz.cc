// Feeds arbitrary services files to their reader: it never faults; what it
// refuses it refuses in one line and leaves the settings as they were; and
// every service of the user's own it accepts can be run (a name, a host,
// the term's field in its path, one way to the next page at most).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/query_template.h"
#include "settings/service_settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vok::settings::NetworkSettings settings;
  settings.port = 1;
  std::string error;
  // A relative ca_file is looked for in a folder that does not exist.
  if (!vok::settings::ReadServiceSettings(text, "/nonexistent/vok-fuzz/services.ini", &settings,
                                          &error)) {
    if (error.empty() || error.find_first_of("\r\n") != std::string::npos) std::abort();
    if (settings.port != 1 || !settings.services.own_services.empty()) std::abort();
    return 0;
  }
  if (settings.port < 1 || settings.port > 65535) std::abort();
  for (const auto& service : settings.services.own_services) {
    if (service.name.empty() || service.host.empty() || service.own_domains.empty()) std::abort();
    if (!vok::services::FieldsOf(service.query_path).terms) std::abort();
    if (!service.query_path.starts_with('/')) std::abort();
    if (!service.offset_parameter.empty() &&
        (!service.next_marker.empty() || service.results_per_page < 1))
      std::abort();
  }
  return 0;
}
