#pragma once

#include <string>

namespace vok::services {

// The per-service host settings. The built-in defaults name the services'
// historical hosts; a services settings file overrides any of them.
struct ServiceSettings {
  std::string altavista_host = "altavista.digital.com";
  std::string altavista_own_domain = "digital.com";
  std::string dejanews_host_suffix = ".dejanews.com";
  std::string lycos_host = "www.lycos.com";
  std::string webcrawler_host = "www.webcrawler.com";
  std::string infoseek_host = "guide-p.infoseek.com";
};

}  // namespace vok::services
