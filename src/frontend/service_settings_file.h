#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/proxy_rules.h"
#include "run/transport.h"
#include "services/service_settings.h"

namespace vok::frontend {

// Everything about the network that is a setting rather than a field of the
// window: the services' hosts, the remote port of every connection, the bound
// on a result page held in memory, the deadline of one page, the
// host-to-address overrides, the proxy, the authorities trusted for
// https:// and whether every service's requests are modern ones.
struct NetworkSettings {
  services::ServiceSettings services;
  int port = 80;
  std::size_t max_answer_bytes = run::Transport::kDefaultMaxAnswerBytes;
  // The most milliseconds one page or one result page may take in all,
  // from its connect to its last byte; 0 for no limit.
  int deadline_ms = 0;
  // Host name -> address, consulted before the resolver.
  std::map<std::string, std::string> resolve;
  // The proxy of http:// requests and the one that opens the tunnels of
  // https:// ones, and the hosts reached without a proxy
  // (platform::SocketOptions); none when empty.
  net::ProxyServer http_proxy;
  net::ProxyServer tunnel_proxy;
  std::vector<std::string> no_proxy;
  // PEM files of authorities trusted for https:// besides the system's.
  std::vector<std::string> ca_files;
  // A Host and a User-Agent header, and redirects followed, for the built-in
  // services too (the services of the user's own and every https:// link
  // have them anyway).
  bool modern_requests = false;
  // The services settings file these came from; empty for the built-in
  // hosts.
  std::string file;
};

// The longest deadline a setting may name, in seconds: a day.
inline constexpr int kMaxDeadlineSeconds = 86400;

// Reads the services settings file, an INI file:
//
//   [network]     port=N  max_answer_bytes=N  deadline_seconds=N
//                 proxy=HOST:PORT  no_proxy=LIST  ca_file=FILE
//                 modern_requests=true|false
//   [altavista]   host=...  own_domain=...
//   [dejanews]    host_suffix=...
//   [lycos]       host=...
//   [webcrawler]  host=...
//   [infoseek]    host=...
//   [resolve]     some.host.name=127.0.0.2   (one line per host)
//   [service:NAME]  query=...  (a service of the user's own; see
//                   own_service_sections.h)
//
// Every key is optional; a key that is missing leaves its value in *settings
// as it was, so the caller passes the built-in defaults in (NetworkSettings).
// The file's services of the user's own take the place of any in *settings.
// Returns false with a one-line reason in *error when the file cannot be
// read, is not a well-formed INI file, holds a port, byte bound or deadline
// that is not a whole number in range, a proxy that ParseProxyServer
// refuses, a CA file that cannot be read or holds no certificate, or a
// modern_requests that is neither true nor false, or describes a service of
// the user's own that cannot be run (ReadOwnServices); *settings is then
// unchanged. A proxy key, even an empty one, sets both proxies (empty:
// none), whatever the environment said; a no_proxy key replaces the
// environment's list; a ca_file adds its authorities (a relative name is
// taken from the file's folder).
bool LoadServiceSettings(const std::string& path, NetworkSettings* settings, std::string* error);

// The file to read when none is named: $VOKSERVICES when it is set and not
// empty (whether or not the file exists), else the first "services.ini"
// that exists beside a configuration file: beside config_file (one that the
// command line names, when it does), beside the file $VOKCONFIG names,
// beside the default configuration file; else empty (keep the built-in
// defaults).
std::string DefaultServiceSettingsPath(const std::string& config_file = {});

// A deadline in seconds written in decimal digits, 0 (none) to
// kMaxDeadlineSeconds; none for anything else. The command line reads its
// deadline option by the same rule.
std::optional<int> ParseDeadlineSeconds(std::string_view text);

// Whether path is a PEM file of authorities TLS can use; false with a
// one-line reason in *error when it cannot be read or holds no certificate.
bool CheckCaFile(const std::string& path, std::string* error);

// A TCP port written in decimal digits, 1 to 65535; none for anything else.
// The command line reads its port option by the same rule.
std::optional<int> ParsePort(std::string_view text);

// The name of the settings file beside the default configuration file.
inline constexpr const char* kServiceSettingsFileName = "services.ini";

}  // namespace vok::frontend
