#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/block_receiver.h"
#include "platform/error_record.h"

namespace vok::output {

// What one page reception needs besides the connection.
struct PageRequest {
  std::string file_name;        // the page file, created new (a name taken by anything fails)
  int timeout_ms = 0;           // the run's page timeout, for every receive
  std::string url;              // the link as extracted
  std::string byte_limit_text;  // the "Bytes per page" text as it stands now
  int link_placement = 1;       // 0: top link written at creation
  // The placement once the page is complete (1: the link back is added at
  // the bottom); link_placement when not given.
  std::function<int()> link_placement_now;
};

// Streams one response from connection into its page file: writes the top
// link line when placed at the top, drops the HTTP header (it ends where
// net::ClassicHeadEnd says in a block and the three bytes received before
// it, so a blank line split between blocks ends it too), writes every
// piece of body followed by CR LF, and stops at the byte allowance; then adds
// the link back at the bottom when placed there (a failure to write that line
// alone does not fail the page). Holds at most one block and 128 KB of page
// not yet handed to the system at a time, and hands what it holds to the
// system before every receive that has to wait. On success closes the file
// and the connection and returns true. On failure closes the file, leaves it
// on disk as received so far, leaves the connection to the caller and puts
// the reason in *last_error.
bool ReceivePageToFile(platform::BlockReceiver& connection, const PageRequest& request,
                       platform::ErrorRecord* last_error);

}  // namespace vok::output
