#pragma once

#include <string>
#include <vector>

namespace vok::cli {

inline constexpr int kExitFinished = 0;       // "Query finished" was logged
inline constexpr int kExitRefused = 1;        // a start-up check ended the run, or none began
inline constexpr int kExitUsage = 2;          // bad command line; nothing was run
inline constexpr int kExitStopped = 3;        // a Stop ended the run (a signal, or closed output)
inline constexpr int kExitTooManyErrors = 4;  // the run ended with "Too many errors"

// The whole of vok-cli: parses args (args[0] is the program's name), reads
// the services settings and the configuration file, runs one search through
// the run controller with the message log on standard output, and returns
// the exit status. A usage error goes to standard error as one line,
// followed by a line that points at --help. Needs a QCoreApplication on the
// calling thread; installs the signal handlers for the time of the run, and
// ignores SIGPIPE from then on.
int RunCli(const std::vector<std::string>& args);

}  // namespace vok::cli
