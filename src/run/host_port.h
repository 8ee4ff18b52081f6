#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/error_record.h"

namespace vok::run {

// Where a link's host part ("name", "name:8080", "[::1]:8080") says to
// connect.
struct HostPort {
  std::string host;  // a name or a literal address, without brackets
  int port = 0;      // 0 when the host part writes none (or an empty one)
};

// Splits a link's host part into host and port. Fails, before anything is
// sent anywhere, for a host part without a host, for a port that is not a
// number from 1 to 65535, and for a port that browsers refuse to fetch from
// because another protocol listens there (BadPortService); the reason, in
// words, goes into *error.
bool SplitHostPort(std::string_view host_part, HostPort* out, platform::ErrorRecord* error);

// The service a port is kept for when browsers refuse to fetch from it (the
// "bad ports" of the Fetch standard: a page that links to a mail or an SSH
// server must not make the client talk HTTP to it); none for every other
// port.
std::optional<std::string_view> BadPortService(int port);

}  // namespace vok::run
