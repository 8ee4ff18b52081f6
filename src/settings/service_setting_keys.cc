/*
 * Ties each section and key of the services settings file to the function that stores its value in
 * NetworkSettings. The functions share one signature, so a constexpr table can hold them as plain
 * pointers, and they return false for a value they do not take. FindServiceSettingKey looks a row
 * up, and ReadServiceSettingValue runs the row's function and words a refusal, from the function's
 * own reason if it gave one, otherwise from the value and the row's wanted text.
 */
#include "settings/service_setting_keys.h"

#include <QFileInfo>
#include <algorithm>
#include <iterator>

#include "config/settings_store.h"
#include "net/host_port.h"
#include "platform/byte_text.h"
#include "platform/path_rules.h"
#include "settings/service_settings_file.h"

namespace vok::settings {
namespace {

using services::ServiceSettings;

// A text setting of the services; any bytes will do.
template <std::string ServiceSettings::*kTarget>
bool Text(std::string_view value, const std::string&, NetworkSettings* settings, std::string*) {
  // The member is a template argument, so each row gets a plain function of its own, which the
  // row's read pointer can hold; a lambda with captures could not be stored there. An empty value
  // is stored like any other.
  settings->services.*kTarget = std::string(value);
  return true;
}

// A number setting, kParse its only judge.
template <auto kTarget, auto kParse>
bool Number(std::string_view value, const std::string&, NetworkSettings* settings, std::string*) {
  const auto number = kParse(value);
  if (!number) return false;
  settings->*kTarget = *number;
  return true;
}

// The wanted texts of the table spell these limits out as literals. If a limit changes, the build
// stops here until the texts are changed with it.
static_assert(run::Transport::kLargestMaxAnswerBytes == 2147483648u,
              "the max_answer_bytes row names the largest bound");
static_assert(run::ParallelFetch::kMaxConnections == 16,
              "the connections rows name the largest count");

bool Deadline(std::string_view value, const std::string&, NetworkSettings* settings, std::string*) {
  const std::optional<int> seconds = ParseDeadlineSeconds(value);
  if (!seconds) return false;
  // The largest deadline, 86400 seconds, gives 86400000 milliseconds, well inside an int; 0 stays
  // 0, which means no limit.
  settings->deadline_ms = *seconds * 1000;
  return true;
}

// Even an empty proxy sets both, to none, whatever the environment said.
bool Proxy(std::string_view value, const std::string&, NetworkSettings* settings,
           std::string* reason) {
  if (!net::ParseProxyServer(value, &settings->http_proxy, reason)) return false;
  settings->tunnel_proxy = settings->http_proxy;
  return true;
}

// The file's list replaces the environment's.
bool NoProxy(std::string_view value, const std::string&, NetworkSettings* settings, std::string*) {
  settings->no_proxy = net::ParseNoProxy(value);
  return true;
}

// An empty ca_file names none, the built-in value; a relative name is taken
// from the settings file's own folder.
bool CaFile(std::string_view value, const std::string& file, NetworkSettings* settings,
            std::string* reason) {
  if (value.empty()) return true;
  std::string ca_file(value);
  if (QFileInfo(platform::FromBytes(ca_file)).isRelative())
    ca_file = platform::SiblingPath(file, ca_file, platform::NativePathStyle());
  if (!CheckCaFile(ca_file, reason)) return false;
  // Added to the list, not put in its place: authorities that were in the settings before stay
  // trusted.
  settings->ca_files.push_back(std::move(ca_file));
  return true;
}

bool ModernRequests(std::string_view value, const std::string&, NetworkSettings* settings,
                    std::string*) {
  // The match is exact, so "True", "1" and an empty value are refused.
  if (value != "true" && value != "false") return false;
  settings->modern_requests = value == "true";
  return true;
}

bool Save(std::string_view value, const std::string&, NetworkSettings* settings, std::string*) {
  const std::optional<run::SaveMode> mode = run::ParseSaveMode(value);
  if (!mode) return false;
  settings->saving.mode = *mode;
  return true;
}

// A bound of a page made one file: a whole number of bytes, 1 to 2 GiB.
template <std::size_t run::PageSaving::*kTarget>
bool SavingBytes(std::string_view value, const std::string&, NetworkSettings* settings,
                 std::string*) {
  // Shares the parser of max_answer_bytes, so the two bounds of a saved page have the same range
  // as that key.
  const std::optional<std::size_t> bytes = ParseMaxAnswerBytes(value);
  if (!bytes) return false;
  settings->saving.*kTarget = *bytes;
  return true;
}

bool LocalTargets(std::string_view value, const std::string&, NetworkSettings* settings,
                  std::string*) {
  const std::optional<run::LocalTargets> setting = run::ParseLocalTargets(value);
  if (!setting) return false;
  settings->local_targets = *setting;
  return true;
}

// The name of the service the window had selected: any name will do, for a
// service that is gone by the next start is the window's to report. The
// window reads it from the file itself (config::SettingsStore).
bool WindowService(std::string_view, const std::string&, NetworkSettings*, std::string*) {
  // The row exists so that the file's reader, which refuses a key without a row, lets this one
  // pass; nothing is stored.
  return true;
}

// section, key, parser and target, what a refused value is told it should be
constexpr ServiceSettingKey kKeys[] = {
    {"network", "port", Number<&NetworkSettings::port, net::ReadPortNumber>, ""},
    {"network", "max_answer_bytes", Number<&NetworkSettings::max_answer_bytes, ParseMaxAnswerBytes>,
     " (a whole number of bytes from 1 to 2147483648)"},
    {"network", "deadline_seconds", Deadline, ""},
    {"network", "connections", Number<&NetworkSettings::connections, ParseConnectionCount>,
     " (a whole number from 1 to 16)"},
    {"network", "connections_per_host",
     Number<&NetworkSettings::connections_per_host, ParseConnectionCount>,
     " (a whole number from 1 to 16)"},
    {"network", "proxy", Proxy, ""},
    {"network", "no_proxy", NoProxy, ""},
    {"network", "ca_file", CaFile, ""},
    {"network", "modern_requests", ModernRequests, " (true or false)"},
    {"network", "local_targets", LocalTargets, " (refuse or allow)"},
    {"altavista", "host", Text<&ServiceSettings::altavista_host>, ""},
    {"altavista", "own_domain", Text<&ServiceSettings::altavista_own_domain>, ""},
    {"dejanews", "host_suffix", Text<&ServiceSettings::dejanews_host_suffix>, ""},
    {"lycos", "host", Text<&ServiceSettings::lycos_host>, ""},
    {"webcrawler", "host", Text<&ServiceSettings::webcrawler_host>, ""},
    {"infoseek", "host", Text<&ServiceSettings::infoseek_host>, ""},
    {"pages", "save", Save, " (raw, links or single)"},
    {"pages", "max_requisite_bytes", SavingBytes<&run::PageSaving::max_requisite_bytes>,
     " (a whole number of bytes from 1 to 2147483648)"},
    {"pages", "max_page_bytes", SavingBytes<&run::PageSaving::max_page_bytes>,
     " (a whole number of bytes from 1 to 2147483648)"},
    {config::kWindowSection, config::kSavedServiceKey, WindowService, ""},
};

}  // namespace

std::span<const ServiceSettingKey> ServiceSettingKeys() { return kKeys; }

const ServiceSettingKey* FindServiceSettingKey(std::string_view section, std::string_view key) {
  const auto found = std::find_if(
      std::begin(kKeys), std::end(kKeys),
      [&](const ServiceSettingKey& row) { return row.section == section && row.key == key; });
  // The pointer leads into the constant table, so it stays good for the whole run and callers may
  // keep it.
  return found == std::end(kKeys) ? nullptr : &*found;
}

bool ReadServiceSettingValue(const ServiceSettingKey& row, std::string_view value,
                             const std::string& file, NetworkSettings* settings,
                             std::string* reason) {
  // For connections=17 the parser gives no reason, so the message is "a bad value for
  // network/connections: 17 (a whole number from 1 to 16)". A reason left in why takes the place
  // of both the value and the wanted text. *reason is written on refusal alone.
  std::string why;
  if (row.read(value, file, settings, &why)) return true;
  *reason = "a bad value for " + std::string(row.section) + "/" + std::string(row.key) + ": " +
            (why.empty() ? std::string(value) + std::string(row.wanted) : why);
  return false;
}

// [resolve] and [service:NAME] are not in the table; LineSorter recognises them before it asks
// here.
bool IsServiceSettingSection(std::string_view section) {
  return std::any_of(std::begin(kKeys), std::end(kKeys),
                     [&](const ServiceSettingKey& row) { return row.section == section; });
}

}  // namespace vok::settings
