#pragma once

#include <map>
#include <string>

namespace vok::platform {

// Settings that apply to every connection of a socket.
struct SocketOptions {
  // Remote TCP port of every connection.
  int port = 80;
  // Host name -> address (or another name) used instead of asking the
  // resolver for that host, like a hosts-file entry private to the program.
  // Names are matched without regard to letter case.
  std::map<std::string, std::string> resolve;
};

// The texts every socket implementation gives for the failures that are its
// own rather than the system's, so that the run's messages read the same
// whichever socket carries them.
inline constexpr const char* kSocketCancelledText = "Operation cancelled";
inline constexpr const char* kSocketTimedOutText = "Operation timed out";
inline constexpr const char* kSocketNotConnectedText = "Socket is not connected";
inline constexpr const char* kSocketBusyText = "Another operation is in progress";

}  // namespace vok::platform
