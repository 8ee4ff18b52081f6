#pragma once

#include <cerrno>
#include <string>

namespace vok::platform {

// The text and number of a network or page-file error. The transport keeps
// the last one (set on failure only; success leaves it as it was); the run
// controller reads the text for its messages and empties it after logging
// them. The number tells failures apart where the code must (a cancel or a
// time-out ends a connect, a refusal tries the next address); no message
// shows it.
//
// Numbers are errno values throughout: a failure the system reports keeps
// the system's own number, and a failure that is the program's own carries
// the errno value that names it (the constants below).
struct ErrorRecord {
  std::string text;
  int number = 0;

  void Set(std::string error_text, int error_number) {
    text = std::move(error_text);
    number = error_number;
  }
};

// A wait ended by Cancel(), or an operation refused because a Stop came
// between two operations.
inline constexpr int kCancelledNumber = ECANCELED;
// A wait that ran out of time.
inline constexpr int kTimedOutNumber = ETIMEDOUT;
// A host name the resolver does not know; errno has no number of its own
// for it.
inline constexpr int kHostNotFoundNumber = EHOSTUNREACH;
// A second operation started from inside the wait of another.
inline constexpr int kBusyNumber = EALREADY;
// An operation that needs a connection when none is open.
inline constexpr int kNotConnectedNumber = ENOTCONN;
// A result page longer than the bound on an answer held in memory.
inline constexpr int kAnswerTooLargeNumber = EFBIG;

}  // namespace vok::platform
