#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "net/proxy_rules.h"
#include "platform/web_ports.h"
#include "run/page_saving.h"
#include "run/parallel_fetch.h"
#include "run/transport.h"
#include "services/service_settings.h"

namespace vok::settings {

// Everything about the network that is a setting rather than a field of the
// window: the services' hosts, the remote port of every connection, the bound
// on a result page held in memory, the deadline of one page, the
// host-to-address overrides, the proxy, the authorities trusted for
// https:// and whether every service's requests are modern ones.
struct NetworkSettings {
  services::ServiceSettings services;
  int port = platform::kHttpPort;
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
  // How HTML pages are saved.
  run::PageSaving saving;
  // How many links a run fetches at once, and the most at once to one host
  // (run::ParallelFetch; the factory and timers are the program core's).
  int connections = 1;
  int connections_per_host = run::ParallelFetch::kDefaultPerHost;
  // Whether links and their redirects may lead to loopback, private and
  // link-local addresses (run::LocalTargets): by default refused for rows
  // of modern requests, those of the user's own services among them.
  run::LocalTargets local_targets = run::LocalTargets::kByRequests;
  // The services settings file these came from; empty for the built-in
  // hosts.
  std::string file;
};

// The longest deadline a setting may name, in seconds: a day.
inline constexpr int kMaxDeadlineSeconds = 86400;

}  // namespace vok::settings
