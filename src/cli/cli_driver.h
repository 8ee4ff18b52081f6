#pragma once

#include <string>
#include <vector>

namespace vok::cli {

inline constexpr int kExitFinished = 0;  // "Query finished" was logged
inline constexpr int kExitRefused = 1;   // a start-up check ended the run, or none began
inline constexpr int kExitUsage = 2;     // bad command line; nothing was run

// The whole of vok-cli: parses args (args[0] is the program's name), reads
// the services settings and the configuration file, runs one search through
// the run controller with the message log on standard output, and returns
// the exit status. Usage errors go to standard error as one line. Needs a
// QCoreApplication on the calling thread; installs the signal handlers for
// the time of the run.
int RunCli(const std::vector<std::string>& args);

}  // namespace vok::cli
