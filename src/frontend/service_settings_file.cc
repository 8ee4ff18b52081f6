#include "frontend/service_settings_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <charconv>
#include <cstdlib>

#include "config/configuration_file.h"
#include "frontend/own_service_sections.h"
#include "platform/byte_text.h"
#include "platform/path_rules.h"
#include "platform/qt/tls_socket.h"

namespace vok::frontend {
namespace {

// Digits only: no sign, no blanks, no fraction.
template <typename Number>
std::optional<Number> ParseDigits(std::string_view text) {
  Number value{};
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Qt 6 reads INI files as UTF-8; handing the text back as UTF-8 restores
// the bytes of the file. A value with an unquoted comma arrives as a list,
// which is put back together as it was written.
std::string Bytes(const QVariant& value) {
  if (value.typeId() == QMetaType::QStringList)
    return platform::ToBytes(value.toStringList().join(QLatin1Char(',')));
  return platform::ToBytes(value.toString());
}

// Copies the text of key into *target when the file has it.
void ReadText(const QSettings& file, const char* key, std::string* target) {
  const QString name = QLatin1String(key);
  if (file.contains(name)) *target = Bytes(file.value(name));
}

}  // namespace

std::optional<int> ParseDeadlineSeconds(std::string_view text) {
  const std::optional<int> seconds = ParseDigits<int>(text);
  if (!seconds || *seconds > kMaxDeadlineSeconds) return std::nullopt;
  return seconds;
}

bool CheckCaFile(const std::string& path, std::string* error) {
  QList<QSslCertificate> certificates;
  return platform::LoadCaFile(path, &certificates, error);
}

std::optional<int> ParsePort(std::string_view text) {
  const std::optional<int> port = ParseDigits<int>(text);
  if (!port || *port < 1 || *port > 65535) return std::nullopt;
  return port;
}

bool LoadServiceSettings(const std::string& path, NetworkSettings* settings, std::string* error) {
  const QString name = platform::FromBytes(path);
  const QFileInfo info(name);
  // QSettings reads a missing or unreadable file as an empty one; a file
  // the user named must be there.
  if (!info.isFile() || !info.isReadable()) {
    *error = "Cannot read the services settings file \"" + path + "\"";
    return false;
  }
  QSettings file(name, QSettings::IniFormat);
  if (file.status() != QSettings::NoError) {
    *error = "The services settings file \"" + path + "\" is not a well-formed INI file";
    return false;
  }

  NetworkSettings loaded = *settings;
  const auto bad_value = [&](const char* key, const std::string& wanted = "") {
    *error = "The services settings file \"" + path + "\" has a bad value for " + key + ": " +
             Bytes(file.value(QLatin1String(key))) + wanted;
    return false;
  };
  if (file.contains(QStringLiteral("network/port"))) {
    const std::optional<int> port = ParsePort(Bytes(file.value(QStringLiteral("network/port"))));
    if (!port) return bad_value("network/port");
    loaded.port = *port;
  }
  if (file.contains(QStringLiteral("network/max_answer_bytes"))) {
    const std::optional<std::size_t> bytes =
        ParseDigits<std::size_t>(Bytes(file.value(QStringLiteral("network/max_answer_bytes"))));
    if (!bytes || !run::Transport::IsMaxAnswerBytes(*bytes))
      return bad_value("network/max_answer_bytes",
                       " (a whole number of bytes from 1 to " +
                           std::to_string(run::Transport::kLargestMaxAnswerBytes) + ")");
    loaded.max_answer_bytes = *bytes;
  }
  if (file.contains(QStringLiteral("network/deadline_seconds"))) {
    const std::optional<int> seconds =
        ParseDeadlineSeconds(Bytes(file.value(QStringLiteral("network/deadline_seconds"))));
    if (!seconds) return bad_value("network/deadline_seconds");
    loaded.deadline_ms = *seconds * 1000;
  }

  if (file.contains(QStringLiteral("network/proxy"))) {
    std::string reason;
    if (!platform::ParseProxyServer(Bytes(file.value(QStringLiteral("network/proxy"))),
                                    &loaded.http_proxy, &reason)) {
      *error = "The services settings file \"" + path +
               "\" has a bad value for network/proxy: " + reason;
      return false;
    }
    loaded.tunnel_proxy = loaded.http_proxy;
  }
  if (file.contains(QStringLiteral("network/no_proxy")))
    loaded.no_proxy = platform::ParseNoProxy(Bytes(file.value(QStringLiteral("network/no_proxy"))));
  // An empty ca_file names none, the built-in value.
  if (file.contains(QStringLiteral("network/ca_file")) &&
      !Bytes(file.value(QStringLiteral("network/ca_file"))).empty()) {
    // A relative name is taken from the settings file's own folder.
    std::string ca_file = Bytes(file.value(QStringLiteral("network/ca_file")));
    if (QFileInfo(platform::FromBytes(ca_file)).isRelative())
      ca_file = platform::SiblingPath(path, ca_file, platform::NativePathStyle());
    if (!CheckCaFile(ca_file, error)) {
      *error = "The services settings file \"" + path +
               "\" has a bad value for network/ca_file: " + *error;
      return false;
    }
    loaded.ca_files.push_back(ca_file);
  }
  if (file.contains(QStringLiteral("network/modern_requests"))) {
    const std::string value = Bytes(file.value(QStringLiteral("network/modern_requests")));
    if (value != "true" && value != "false")
      return bad_value("network/modern_requests", " (true or false)");
    loaded.modern_requests = value == "true";
  }

  services::ServiceSettings& hosts = loaded.services;
  ReadText(file, "altavista/host", &hosts.altavista_host);
  ReadText(file, "altavista/own_domain", &hosts.altavista_own_domain);
  ReadText(file, "dejanews/host_suffix", &hosts.dejanews_host_suffix);
  ReadText(file, "lycos/host", &hosts.lycos_host);
  ReadText(file, "webcrawler/host", &hosts.webcrawler_host);
  ReadText(file, "infoseek/host", &hosts.infoseek_host);

  // Host names are plain letters, digits, dots and hyphens, which QSettings
  // keeps unchanged as keys of an INI file.
  file.beginGroup(QStringLiteral("resolve"));
  for (const QString& host : file.childKeys())
    loaded.resolve[platform::ToBytes(host)] = Bytes(file.value(host));
  file.endGroup();

  // The [service:NAME] sections take their values byte for byte, which
  // QSettings does not: it drops the double quotes a marker of HTML holds.
  QFile raw(name);
  if (!raw.open(QIODevice::ReadOnly)) {
    *error = "Cannot read the services settings file \"" + path + "\"";
    return false;
  }
  const QByteArray bytes = raw.readAll();
  std::string reason;
  std::vector<services::OwnService> own_services;
  if (!ReadOwnServices(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                       &own_services, &reason)) {
    *error = "The services settings file \"" + path + "\" " + reason;
    return false;
  }
  loaded.services.own_services = std::move(own_services);

  *settings = std::move(loaded);
  return true;
}

std::string DefaultServiceSettingsPath(const std::string& config_file) {
  const char* named = std::getenv("VOKSERVICES");
  if (named != nullptr && *named != '\0') return named;
  const config::ConfigurationFiles configuration = config::CurrentConfigurationFiles();
  for (const std::string* beside :
       {&config_file, &configuration.named_file, &configuration.default_file}) {
    if (beside->empty()) continue;
    const std::string path =
        platform::SiblingPath(*beside, kServiceSettingsFileName, platform::NativePathStyle());
    if (QFileInfo(platform::FromBytes(path)).isFile()) return path;
  }
  return {};
}

}  // namespace vok::frontend
