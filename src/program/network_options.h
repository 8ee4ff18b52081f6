#pragma once

#include <QCommandLineOption>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "settings/service_settings_file.h"

class QCommandLineParser;
class QString;

namespace vok::program {

// What the command line of either front end says about the network. Every
// member left empty was not given.
struct NetworkOptions {
  std::optional<std::string> services_path;
  std::optional<int> port;
  std::optional<int> deadline_seconds;
  std::vector<std::pair<std::string, std::string>> resolve;  // in the order given
  std::optional<net::ProxyServer> proxy;                     // empty: none
  std::vector<std::string> ca_files;                         // in the order given
  bool modern = false;
  std::optional<run::SaveMode> save;
  std::optional<int> connections;
};

// The network options both front ends take, declared once:
//
//   --services FILE         the services settings file
//   --port N                remote TCP port of every connection that names
//                           none, 1 to 65535
//   --deadline SECONDS      the most one page or result page may take in all
//   --resolve HOST=ADDRESS  connect to ADDRESS for HOST; repeatable
//   --proxy HOST:PORT       the HTTP proxy of every request ("" for none)
//   --ca-file FILE          trust the authorities in FILE for https://
//                           besides the system's; repeatable
//   --modern                modern requests for the built-in services too
//   --save MODE             how HTML pages are saved: raw, links or single
//   --connections N         links fetched at once, 1 to 16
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
  // a port, a deadline, an override, a proxy, a save mode or a number of
  // connections that is not well formed and for a CA file that cannot be
  // used.
  bool Read(const QCommandLineParser& parser, ToBytes to_bytes, NetworkOptions* options,
            std::string* error) const;

 private:
  QCommandLineOption services_;
  QCommandLineOption port_;
  QCommandLineOption deadline_;
  QCommandLineOption resolve_;
  QCommandLineOption proxy_;
  QCommandLineOption ca_file_;
  QCommandLineOption modern_;
  QCommandLineOption save_;
  QCommandLineOption connections_;
};

// The network settings of a run: the built-in ones, under the proxies of
// the environment as curl reads them (http_proxy for http://, https_proxy
// or HTTPS_PROXY for https://, no_proxy or NO_PROXY), under the services
// settings file that options name (else DefaultServiceSettingsPath() for
// config_file, the configuration file the command line names, when there is
// one), under the options. Returns false with a one-line reason in *error
// when the file cannot be used or a variable names no proxy that can be
// used; *settings is then unchanged.
bool LoadNetworkSettings(const NetworkOptions& options, settings::NetworkSettings* settings,
                         std::string* error, const std::string& config_file = {});

}  // namespace vok::program
