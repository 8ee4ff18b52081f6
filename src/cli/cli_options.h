#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "program/network_options.h"
#include "run/run_view.h"

namespace vok::cli {

// What a run reads from its front end: the window's fields at the start of
// the run and the two settings read anew for every page. The window's
// initial values are DefaultFieldValues().
struct FieldValues {
  run::RunFields fields;
  std::string byte_limit_text;  // MaxDownText
  int link_placement = 0;       // 0 top, 1 bottom
};

// What the command line asks for. Every field left empty was not given, so
// what the defaults or the configuration file set stays.
struct CliOptions {
  // The positional arguments joined with single blanks; none given leaves
  // the search text as it was (empty, unless a configuration file set it).
  std::optional<std::string> term;
  std::optional<std::string> database;  // already in its canonical spelling
  std::optional<int> max_links;
  std::optional<std::string> skip_from;
  std::optional<std::string> skip_to;
  std::optional<std::string> dir;
  std::optional<std::string> prefix;
  std::optional<std::string> index;
  std::optional<std::string> database_timeout;  // after the 60-second cap
  std::optional<std::string> page_timeout;
  std::optional<std::string> bytes_per_page;
  std::optional<int> placement;
  std::optional<std::string> config_path;
  program::NetworkOptions network;  // --services, --port, --resolve
  bool quiet = false;
};

// The services -d may name, in the selector's order, for the options of the
// command line read so far (all but the service): those of the service
// table the run will build, which a services settings file adds to. Returns
// false with a one-line reason (the settings file's) when there is no such
// table.
using DatabaseNamesFor = std::function<bool(const CliOptions& options,
                                            std::vector<std::string>* names, std::string* error)>;

struct ParseResult {
  enum class Outcome { kRun, kHelp, kVersion, kUsageError, kImport };
  Outcome outcome = Outcome::kUsageError;
  CliOptions options;  // filled for kRun
  // kHelp: the usage text; kVersion: the version line; kUsageError: one line
  // without its line end, beginning with "vok-cli: "; kImport: the file of
  // the search description to make a services section of.
  std::string text;
};

// Parses the program's arguments, args[0] being the program's name. Every
// argument is bytes and every value comes back byte for byte. The name -d
// gives is looked up among names_for's names, or among the five built-in
// ones when names_for is empty.
ParseResult ParseCommandLine(const std::vector<std::string>& args,
                             const DatabaseNamesFor& names_for = {});

// Sets what the command line names over what *values holds.
void ApplyOptions(const CliOptions& options, FieldValues* values);

inline constexpr const char* kProgramName = "vok-cli";

}  // namespace vok::cli
