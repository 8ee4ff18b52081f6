#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "net/proxy_rules.h"
#include "platform/socket.h"

namespace vok::platform {

// Settings that apply to every connection of a socket.
struct SocketOptions {
  // Remote TCP port of every connection that names none (kConfiguredPort).
  int port = kHttpPort;
  // Host name -> address (or another name) used instead of asking the
  // resolver for that host, like a hosts-file entry private to the program.
  // Names are matched without regard to letter case.
  std::map<std::string, std::string> resolve;

  // The proxy of plain connections, which then carry absolute addresses
  // (Socket::Proxied), and the proxy that opens the tunnels of TLS
  // connections; none when empty. The resolve table applies to a proxy's
  // own name; the host it is asked for goes to it as a name. A host that
  // net::BypassesProxy(no_proxy, host, port) is reached directly.
  net::ProxyServer http_proxy = {};
  net::ProxyServer tunnel_proxy = {};
  std::vector<std::string> no_proxy = {};

  // Stands in for the system resolver when set, so that a test can meet a
  // name that does not resolve, or resolves late, without any query leaving
  // the machine. Given a name it fills in the addresses (as literal texts)
  // and returns true, or fills in the resolver's error text and returns
  // false. Its answer arrives through the event loop resolver_delay_ms
  // later, or never when that is negative.
  using Resolver = std::function<bool(const std::string& name, std::vector<std::string>* addresses,
                                      std::string* error_text)>;
  Resolver resolver = nullptr;
  int resolver_delay_ms = 0;

  // Told, when set, how each lookup of the resolver (or of its stand-in)
  // ended: the host asked for and whether it was found. A lookup without an
  // answer in time counts as not found; one cut short by Cancel() is not
  // told. Called from inside the socket's operation: it must not use the
  // socket.
  using LookupObserver = std::function<void(const std::string& host, bool found)>;
  LookupObserver on_lookup = nullptr;
};

}  // namespace vok::platform
