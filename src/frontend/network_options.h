#pragma once

#include <QCommandLineOption>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/service_settings_file.h"

class QCommandLineParser;
class QString;

namespace vok::frontend {

// What the command line of either front end says about the network. Every
// member left empty was not given.
struct NetworkOptions {
  std::optional<std::string> services_path;
  std::optional<int> port;
  std::optional<int> deadline_seconds;
  std::vector<std::pair<std::string, std::string>> resolve;  // in the order given
};

// The network options both front ends take, declared once:
//
//   --services FILE         the services settings file
//   --port N                remote TCP port of every connection that names
//                           none, 1 to 65535
//   --deadline SECONDS      the most one page or result page may take in all
//   --resolve HOST=ADDRESS  connect to ADDRESS for HOST; repeatable
class NetworkCommandLine {
 public:
  // Turns an argument's value back into the program's bytes; each front end
  // hands its arguments to the parser in its own way.
  using ToBytes = std::string (*)(const QString& text);

  NetworkCommandLine();

  // Adds the options, in the order above, to parser.
  void AddTo(QCommandLineParser& parser) const;

  // Reads the options from a parser that has parsed the arguments. Returns
  // false with a one-line reason in *error (without the program's name) for
  // a port, a deadline or an override that is not well formed.
  bool Read(const QCommandLineParser& parser, ToBytes to_bytes, NetworkOptions* options,
            std::string* error) const;

 private:
  QCommandLineOption services_;
  QCommandLineOption port_;
  QCommandLineOption deadline_;
  QCommandLineOption resolve_;
};

// The network settings of a run: the built-in ones, under the services
// settings file that options name (else DefaultServiceSettingsPath() for
// config_file, the configuration file the command line names, when there is
// one), under the port, the deadline and the overrides of options. Returns false with the
// file's one-line reason in *error when the file cannot be used; *settings
// is then unchanged.
bool LoadNetworkSettings(const NetworkOptions& options, NetworkSettings* settings,
                         std::string* error, const std::string& config_file = {});

}  // namespace vok::frontend
