#include "cli/cli_driver.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>

#include "cli/cli_options.h"
#include "cli/cli_view.h"
#include "cli/configuration_values.h"
#include "cli/description_import.h"
#include "cli/progress_display.h"
#include "cli/signal_bridge.h"
#include "cli/stdout_log.h"
#include "frontend/lookup_hint.h"
#include "frontend/network_options.h"
#include "frontend/program_core.h"
#include "output/page_counter.h"
#include "platform/byte_text.h"
#include "platform/control_bytes.h"
#include "platform/file_system.h"
#include "platform/quoted.h"
#include "run/run_controller.h"
#include "services/database_table.h"

namespace vok::cli {
namespace {

void PrintLine(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  if (text.empty() || text.back() != '\n') std::fputc('\n', stream);
  std::fflush(stream);
}

// The message, one line whatever bytes of the user's it quotes, and where to
// look for the right usage.
int UsageError(const std::string& message) {
  PrintLine(stderr, platform::EscapeControlBytes(message));
  PrintLine(stderr, std::string("Try '") + kProgramName + " --help' for more information.");
  return kExitUsage;
}

// Why the configuration file cannot be read, 0 when it can: the loader's
// own rule, a plain file that opens (a pipe is refused at once, not waited
// on).
int ConfigurationFileError(const std::string& path) {
  std::string none;
  return platform::ReadPlainFile(path, 0, &none);
}

// The exit status of a run that began, by how it ended.
int StatusOf(run::RunController::Outcome outcome) {
  switch (outcome) {
    case run::RunController::Outcome::kFinished:
      return kExitFinished;
    case run::RunController::Outcome::kStopped:
      return kExitStopped;
    case run::RunController::Outcome::kTooManyErrors:
      return kExitTooManyErrors;
    case run::RunController::Outcome::kNone:
    case run::RunController::Outcome::kRefused:
      break;
  }
  return kExitRefused;
}

}  // namespace

int RunCli(const std::vector<std::string>& args) {
  // The settings file is read once: while the command line is read when it
  // names a service (which may be one of the file's), else after it.
  frontend::NetworkSettings network;
  bool network_loaded = false;
  const ParseResult parsed = ParseCommandLine(
      args, [&](const CliOptions& read, std::vector<std::string>* names, std::string* error) {
        if (!frontend::LoadNetworkSettings(read.network, &network, error,
                                           read.config_path.value_or("")))
          return false;
        network_loaded = true;
        *names = services::SortedDatabaseNames(services::MakeDatabaseTable(network.services));
        return true;
      });
  switch (parsed.outcome) {
    case ParseResult::Outcome::kHelp:
    case ParseResult::Outcome::kVersion:
      PrintLine(stdout, parsed.text);
      return kExitFinished;
    case ParseResult::Outcome::kUsageError:
      return UsageError(parsed.text);
    case ParseResult::Outcome::kImport: {
      std::string section;
      std::string error;
      const int status = ImportDescription(parsed.text, &section, &error);
      if (status != 0) {
        PrintLine(stderr, platform::EscapeControlBytes(error));
        return status;
      }
      PrintLine(stdout, section);
      return kExitFinished;
    }
    case ParseResult::Outcome::kRun:
      break;
  }
  const CliOptions& options = parsed.options;
  if (options.config_path) {
    if (const int error = ConfigurationFileError(*options.config_path); error != 0)
      return UsageError(std::string(kProgramName) + ": cannot read the configuration file " +
                        platform::Quoted(*options.config_path) + ": " +
                        platform::FileErrorText(error));
  }

  std::string error;
  if (!network_loaded && !frontend::LoadNetworkSettings(options.network, &network, &error,
                                                        options.config_path.value_or("")))
    return UsageError(std::string(kProgramName) + ": " + error);

  // Standard output can go away under a run (the reader of a pipe has
  // ended): its writes then fail, and the run ends as the Stop button ends
  // it, its files closed, rather than by the signal the first failed write
  // would otherwise raise. Ignored for the rest of the program.
  std::signal(SIGPIPE, SIG_IGN);

  StdoutLog stdout_log;
  FieldValues values = DefaultFieldValues();
  if (options.config_path)
    LoadConfigurationFile(
        *options.config_path, &values, stdout_log,
        services::SortedDatabaseNames(services::MakeDatabaseTable(network.services)));
  ApplyOptions(options, &values);
  CliView view(std::move(values));

  std::unique_ptr<ProgressDisplay> progress;
  if (!options.quiet && ::isatty(STDERR_FILENO)) {
    progress = std::make_unique<ProgressDisplay>(stdout_log, stderr, ::isatty(STDOUT_FILENO) != 0,
                                                 [&view] { return ProgressLine(view); });
    view.set_on_change([&progress] { progress->Changed(); });
  }
  platform::MessageLog& log = progress ? static_cast<platform::MessageLog&>(*progress)
                                       : static_cast<platform::MessageLog&>(stdout_log);

  frontend::LookupRecord lookups;
  frontend::ProgramCore core(network, [&lookups](const std::string& host, bool found) {
    lookups[host] = lookups[host] || found;
  });
  run::Transport& transport = core.transport;
  output::PageCounter page_counter;
  run::RunController controller(
      run::RunEnvironment{transport, log, view, core.table, page_counter, core.clock, core.events,
                          platform::NativePathStyle(), platform::PathContext{}, core.saving});
  // Before the run is under way nothing can be stopped; the run's first
  // message, which fails as well, is then answered.
  stdout_log.set_on_gone([&controller] {
    if (controller.running()) controller.RequestStop();
  });

  // The Stop button exists while a run is going on. Before that, during the
  // start-up checks and the Deja News probe, the window could only be
  // closed, and so a stop signal then ends the program. The light takes
  // clicks only while it is blue.
  const SignalBridge signal_bridge(
      [&controller, &transport](int signal_number) {
        if (controller.running()) {
          controller.RequestStop();
          return;
        }
        transport.ShutDown();
        SignalBridge::EndBySignal(signal_number);
      },
      [&controller, &view] {
        if (view.light_clickable()) controller.RequestSkip();
      });
  // Without its signals a run could be neither stopped nor skipped as the
  // user expects (SIGUSR1 would end the program): run nothing.
  if (!signal_bridge.ok()) {
    view.set_on_change({});
    PrintLine(stderr, std::string(kProgramName) +
                          ": cannot catch the stop and skip signals: " + signal_bridge.failure());
    return kExitRefused;
  }

  controller.RunSearch();
  view.set_on_change({});
  stdout_log.set_on_gone({});
  if (progress) progress->Finish();
  if (const auto hint = frontend::HintAfterRun(core.table, view.ReadFields().database_name,
                                               network.file, &lookups))
    PrintLine(stderr, std::string(kProgramName) + ": " + *hint);
  return StatusOf(controller.outcome());
}

}  // namespace vok::cli
