#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/error_record.h"

namespace vok::net {

// The host part of an address, its authority without a user name: "name",
// "name:8080", "[::1]:8080", "[::1]", or an IPv6 address without brackets
// ("fe80::1"), which then names no port: every reader of a host part in
// the program (links, services, proxies, no_proxy lists) takes it apart by
// ReadHostPort, so that all of them read the same text the same way.

// The pieces of a host part as written: *host without brackets, *port_text
// after the ":" (empty when none is written). False, with both untouched,
// for an unclosed bracket, text after a "]" that is not ":port", and a
// bracketless host of more than one colon that is no IPv6 address (hex
// digits, ":" and ".", then an optional "%zone").
bool ReadHostPort(std::string_view host_part, std::string_view* host, std::string_view* port_text);

// Whether host (without brackets) can name a machine: an IPv6 address
// without a zone, or a name of letters, digits, "-", "_" and "." (an IPv4
// address among them). For the hosts of settings, which the program cannot
// ask the user about later: "a b" or "fe80::1%eth0" would make every
// connection fail.
bool IsHostName(std::string_view host);

// A port number as an address writes it: decimal digits alone, 1 to 65535.
std::optional<int> ReadPortNumber(std::string_view text);

// Where a link's host part says to connect.
struct HostPort {
  std::string host;  // a name or a literal address, without brackets
  int port = 0;      // 0 when the host part writes none (or an empty one)
};

// Splits a link's host part into host and port. Fails, before anything is
// sent anywhere, for a host part without a host, for an IPv6 address with a
// zone ("[fe80::1%25eth0]": it names an interface of one machine, which a
// page cannot know), for a port that is not a
// number from 1 to 65535, and for a port that browsers refuse to fetch from
// because another protocol listens there (BadPortService); the reason, in
// words, goes into *error.
bool SplitHostPort(std::string_view host_part, HostPort* out, platform::ErrorRecord* error);

// The service a port is kept for when browsers refuse to fetch from it (the
// "bad ports" of the Fetch standard: a page that links to a mail or an SSH
// server must not make the client talk HTTP to it); none for every other
// port.
std::optional<std::string_view> BadPortService(int port);

}  // namespace vok::net
