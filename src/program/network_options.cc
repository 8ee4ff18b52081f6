/*
 * Collects the network options of the command line and lays them over the settings that come from
 * the environment and the services file. Read checks the values and stores them in a
 * NetworkOptions; LoadNetworkSettings then applies the layers from weakest to strongest, so that a
 * later one overrides an earlier one. Both fill a local object and hand it over only at the end,
 * which leaves the caller's object untouched on failure.
 */
#include "program/network_options.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <initializer_list>

#include "net/host_port.h"
#include "platform/quoted.h"
#include "platform/web_ports.h"

namespace vok::program {

// The defaults stand only in the help texts and are not given to the parser, so an option left out
// stays unset and the lower layers decide. modern_ has no value name, which makes it a flag that
// takes no value.
NetworkCommandLine::NetworkCommandLine()
    : services_(QStringLiteral("services"),
                QStringLiteral("The services settings file (default: $VOKSERVICES, else "
                               "services.ini beside the configuration file)."),
                QStringLiteral("FILE")),
      port_(QStringLiteral("port"),
            QStringLiteral("Remote TCP port of the services and of every http:// link that "
                           "names none. (default: %1)")
                .arg(platform::kHttpPort),
            QStringLiteral("N")),
      deadline_(QStringLiteral("deadline"),
                QStringLiteral("The most seconds one page or one result page may take in all, "
                               "0 for no limit. (default: 0)"),
                QStringLiteral("SECONDS")),
      resolve_(QStringLiteral("resolve"),
               QStringLiteral("Connect to ADDRESS whenever HOST is to be reached; repeatable."),
               QStringLiteral("HOST=ADDRESS")),
      proxy_(QStringLiteral("proxy"),
             QStringLiteral("Send every request through the HTTP proxy at HOST:PORT (\"\" for "
                            "none; default: http_proxy and https_proxy)."),
             QStringLiteral("HOST:PORT")),
      ca_file_(QStringLiteral("ca-file"),
               QStringLiteral("Trust the certificate authorities in the PEM file FILE for "
                              "https:// besides the system's; repeatable."),
               QStringLiteral("FILE")),
      modern_(QStringLiteral("modern"),
              QStringLiteral("Send the built-in services a Host and a User-Agent header and "
                             "follow redirects, as for https:// links.")),
      save_(QStringLiteral("save"),
            QStringLiteral("How HTML pages are saved: raw (as they came), links (their "
                           "addresses made absolute, links to the run's pages pointing at their "
                           "files) or single (links, and images, stylesheets and fonts "
                           "embedded: one file each). (default: raw)"),
            QStringLiteral("MODE")),
      connections_(QStringLiteral("connections"),
                   QStringLiteral("Fetch up to N links at once over kept-alive connections, "
                                  "from 1 to %1; 1, the default, fetches one at a time. Above 1 "
                                  "links are asked for with modern HTTP/1.1 requests; Deja News "
                                  "always uses one connection.")
                       .arg(run::ParallelFetch::kMaxConnections),
                   QStringLiteral("N")) {}

void NetworkCommandLine::AddTo(QCommandLineParser& parser) const {
  parser.addOptions(
      {services_, port_, deadline_, resolve_, proxy_, ca_file_, modern_, save_, connections_});
}

// Stops at the first value that is refused, so *error names one mistake at a time, in the order of
// the checks here.
bool NetworkCommandLine::Read(const QCommandLineParser& parser, ToBytes to_bytes,
                              NetworkOptions* options, std::string* error) const {
  NetworkOptions read;
  // The path is not checked here. An empty one still counts as given, and LoadNetworkSettings then
  // reads no file, not even the default one.
  if (parser.isSet(services_)) read.services_path = to_bytes(parser.value(services_));
  if (parser.isSet(port_)) {
    // value() gives the last of repeated options: after --port 80 --port 8080 the text is 8080.
    // The repeatable options below use values() instead, which gives them all.
    const std::string text = to_bytes(parser.value(port_));
    read.port = net::ReadPortNumber(text);
    if (!read.port) {
      *error = "--port needs a port number from 1 to 65535, not " + platform::Quoted(text);
      return false;
    }
  }
  if (parser.isSet(deadline_)) {
    const std::string text = to_bytes(parser.value(deadline_));
    read.deadline_seconds = settings::ParseDeadlineSeconds(text);
    if (!read.deadline_seconds) {
      *error = "--deadline needs a number of seconds from 0 to " +
               std::to_string(settings::kMaxDeadlineSeconds) + ", not " + platform::Quoted(text);
      return false;
    }
  }
  for (const QString& entry : parser.values(resolve_)) {
    const std::string pair = to_bytes(entry);
    // Split at the first "=", so any further one belongs to the address: "a=b=c" gives host a and
    // address b=c. "=b" and "a=" are refused because one side is empty.
    const std::size_t equals = pair.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == pair.size()) {
      *error = "--resolve needs HOST=ADDRESS, not " + platform::Quoted(pair);
      return false;
    }
    read.resolve.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
  }
  if (parser.isSet(proxy_)) {
    net::ProxyServer proxy;
    std::string reason;
    if (!net::ParseProxyServer(to_bytes(parser.value(proxy_)), &proxy, &reason)) {
      *error = "--proxy: " + reason;
      return false;
    }
    // Set also when the value asks for no proxy, so that the option counts as given and overrides
    // the proxies of the environment.
    read.proxy = proxy;
  }
  for (const QString& file : parser.values(ca_file_)) {
    read.ca_files.push_back(to_bytes(file));
    std::string reason;
    // Checked while the option is being read, so that the message can name --ca-file as the source
    // of the trouble.
    if (!settings::CheckCaFile(read.ca_files.back(), &reason)) {
      *error = "--ca-file: " + reason;
      return false;
    }
  }
  read.modern = parser.isSet(modern_);
  if (parser.isSet(save_)) {
    const std::string text = to_bytes(parser.value(save_));
    read.save = run::ParseSaveMode(text);
    if (!read.save) {
      *error = "--save takes raw, links or single, not " + platform::Quoted(text);
      return false;
    }
  }
  if (parser.isSet(connections_)) {
    const std::string text = to_bytes(parser.value(connections_));
    read.connections = settings::ParseConnectionCount(text);
    if (!read.connections) {
      *error = "--connections needs a number of connections from 1 to " +
               std::to_string(run::ParallelFetch::kMaxConnections) + ", not " +
               platform::Quoted(text);
      return false;
    }
  }
  *options = std::move(read);
  return true;
}

namespace {

// The first of the variables that is set, or none.
const char* Variable(std::initializer_list<const char*> names, const char** which) {
  // A variable set to nothing still counts as set, since getenv gives null only for a missing one;
  // an empty first name therefore hides the second. *which is written only when a variable is
  // found.
  for (const char* name : names) {
    if (const char* value = std::getenv(name)) {
      *which = name;
      return value;
    }
  }
  return nullptr;
}

// The proxies of the environment, under settings.
bool ReadProxyEnvironment(settings::NetworkSettings* settings, std::string* error) {
  // Each row joins the variable names, the preferred one first, with the setting they fill:
  // https_proxy wins over HTTPS_PROXY when both are set.
  const struct {
    std::initializer_list<const char*> names;
    net::ProxyServer* proxy;
  } proxies[] = {
      // curl leaves HTTP_PROXY alone: a CGI program finds the client's
      // "Proxy:" header there.
      {{"http_proxy"}, &settings->http_proxy},
      {{"https_proxy", "HTTPS_PROXY"}, &settings->tunnel_proxy},
  };
  for (const auto& [names, proxy] : proxies) {
    const char* name = nullptr;
    const char* value = Variable(names, &name);
    if (value == nullptr) continue;
    std::string reason;
    // Parses straight into settings, so a failure in the second row comes after the first may have
    // been stored. The caller passes a copy that it drops on failure.
    if (!net::ParseProxyServer(value, proxy, &reason)) {
      *error = std::string(name) + ": " + reason;
      return false;
    }
  }
  const char* name = nullptr;
  if (const char* value = Variable({"no_proxy", "NO_PROXY"}, &name))
    settings->no_proxy = net::ParseNoProxy(value);
  return true;
}

}  // namespace

bool LoadNetworkSettings(const NetworkOptions& options, settings::NetworkSettings* settings,
                         std::string* error, const std::string& config_file) {
  // Starts from the caller's values, which stay in force wherever no layer sets anything.
  settings::NetworkSettings loaded = *settings;
  if (!ReadProxyEnvironment(&loaded, error)) return false;
  // A path from the options replaces the default path altogether. When the resulting path is empty
  // no file is loaded, and loaded.file is empty too.
  const std::string path = options.services_path
                               ? *options.services_path
                               : settings::DefaultServiceSettingsPath(config_file);
  if (!path.empty() && !settings::LoadServiceSettings(path, &loaded, error)) return false;
  loaded.file = path;
  if (options.port) loaded.port = *options.port;
  // From seconds to milliseconds: 90 becomes 90000, and 0 stays 0, which means no limit.
  if (options.deadline_seconds) loaded.deadline_ms = *options.deadline_seconds * 1000;
  // Replaces the file's entry for the same host and keeps its other entries. For a host given
  // twice the last wins: a=x followed by a=y leaves y.
  for (const auto& [host, address] : options.resolve) loaded.resolve[host] = address;
  // One option sets the proxy for both schemes; no_proxy stays as the layers below left it.
  if (options.proxy) loaded.http_proxy = loaded.tunnel_proxy = *options.proxy;
  // Added to the authorities already listed, not put in their place.
  loaded.ca_files.insert(loaded.ca_files.end(), options.ca_files.begin(), options.ca_files.end());
  // Can only switch modern requests on: without the option, the choice of the layers below stands.
  if (options.modern) loaded.modern_requests = true;
  if (options.save) loaded.saving.mode = *options.save;
  if (options.connections) loaded.connections = *options.connections;
  *settings = std::move(loaded);
  return true;
}

}  // namespace vok::program
