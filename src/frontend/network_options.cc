#include "frontend/network_options.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include "platform/quoted.h"

namespace vok::frontend {

NetworkCommandLine::NetworkCommandLine()
    : services_(QStringLiteral("services"),
                QStringLiteral("The services settings file (default: $VOKSERVICES, else "
                               "services.ini beside the configuration file)."),
                QStringLiteral("FILE")),
      port_(QStringLiteral("port"),
            QStringLiteral("Remote TCP port of the services and of every link that names none. "
                           "(default: 80)"),
            QStringLiteral("N")),
      deadline_(QStringLiteral("deadline"),
                QStringLiteral("The most seconds one page or one result page may take in all, "
                               "0 for no limit. (default: 0)"),
                QStringLiteral("SECONDS")),
      resolve_(QStringLiteral("resolve"),
               QStringLiteral("Connect to ADDRESS whenever HOST is to be reached; repeatable."),
               QStringLiteral("HOST=ADDRESS")) {}

void NetworkCommandLine::AddTo(QCommandLineParser& parser) const {
  parser.addOptions({services_, port_, deadline_, resolve_});
}

bool NetworkCommandLine::Read(const QCommandLineParser& parser, ToBytes to_bytes,
                              NetworkOptions* options, std::string* error) const {
  NetworkOptions read;
  if (parser.isSet(services_)) read.services_path = to_bytes(parser.value(services_));
  if (parser.isSet(port_)) {
    const std::string text = to_bytes(parser.value(port_));
    read.port = ParsePort(text);
    if (!read.port) {
      *error = "--port needs a port number from 1 to 65535, not " + platform::Quoted(text);
      return false;
    }
  }
  if (parser.isSet(deadline_)) {
    const std::string text = to_bytes(parser.value(deadline_));
    read.deadline_seconds = ParseDeadlineSeconds(text);
    if (!read.deadline_seconds) {
      *error = "--deadline needs a number of seconds from 0 to " +
               std::to_string(kMaxDeadlineSeconds) + ", not " + platform::Quoted(text);
      return false;
    }
  }
  for (const QString& entry : parser.values(resolve_)) {
    const std::string pair = to_bytes(entry);
    const std::size_t equals = pair.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == pair.size()) {
      *error = "--resolve needs HOST=ADDRESS, not " + platform::Quoted(pair);
      return false;
    }
    read.resolve.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
  }
  *options = std::move(read);
  return true;
}

bool LoadNetworkSettings(const NetworkOptions& options, NetworkSettings* settings,
                         std::string* error, const std::string& config_file) {
  NetworkSettings loaded = *settings;
  const std::string path =
      options.services_path ? *options.services_path : DefaultServiceSettingsPath(config_file);
  if (!path.empty() && !LoadServiceSettings(path, &loaded, error)) return false;
  loaded.file = path;
  if (options.port) loaded.port = *options.port;
  if (options.deadline_seconds) loaded.deadline_ms = *options.deadline_seconds * 1000;
  for (const auto& [host, address] : options.resolve) loaded.resolve[host] = address;
  *settings = std::move(loaded);
  return true;
}

}  // namespace vok::frontend
