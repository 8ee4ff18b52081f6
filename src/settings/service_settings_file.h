#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "settings/network_settings.h"

namespace vok::settings {

// Reads the services settings file, an INI file:
//
//   [network]     port=N  max_answer_bytes=N  deadline_seconds=N
//                 connections=N  connections_per_host=N
//                 proxy=HOST:PORT  no_proxy=LIST  ca_file=FILE
//                 modern_requests=true|false  local_targets=refuse|allow
//   [altavista]   host=...  own_domain=...
//   [dejanews]    host_suffix=...
//   [lycos]       host=...
//   [webcrawler]  host=...
//   [infoseek]    host=...
//   [window]      service=NAME   (the service the window had selected)
//   [resolve]     some.host.name=127.0.0.2   (one line per host)
//   [service:NAME]  query=...  (a service of the user's own; see
//                   own_service_sections.h)
//
// (ServiceSettingKeys() has the keys of the first seven sections.) A value is
// the rest of its line after the first "=", blanks and tabs cut off at both
// ends, byte for byte: quotes, commas, semicolons and backslashes are part
// of it and a byte that is not UTF-8 stays as it is. Lines that begin with
// ";" or "#" are comments; CR LF, CR and LF all end a line. A section may
// stand in two places, but no key may be given twice.
//
// Every key is optional; a key that is missing leaves its value in *settings
// as it was, so the caller passes the built-in defaults in (NetworkSettings).
// The file's services of the user's own take the place of any in *settings.
// Returns false with a one-line reason in *error when the file cannot be
// read or is larger than kMaxServiceSettingsBytes; when a line is not one
// of the above (a section or a key the reader does not know, a key given
// twice or without a name, a line without "=" or outside any section, a
// section line that does not end in "]"), naming it and its line; when it
// holds a port, byte bound, deadline or connection count that is not a whole number in range,
// a proxy that ParseProxyServer refuses, a CA file that cannot be read or
// holds no certificate, a modern_requests that is neither true nor
// false, or a local_targets that is neither refuse nor allow; or when it describes a service of the
// user's own that cannot be run (ReadOwnServices). *settings is then unchanged. A proxy key, even
// an empty one, sets both proxies (empty: none), whatever the environment said; a no_proxy key
// replaces the environment's list; a ca_file adds its authorities (a relative name is taken from
// the file's folder).
bool LoadServiceSettings(const std::string& path, NetworkSettings* settings, std::string* error);

// Reads the text of a services settings file as LoadServiceSettings reads
// the file named file (whose folder relative names are taken from); the
// reason is in words that follow the file's name ("has an unknown key in
// [network]: prot (line 3)").
bool ReadServiceSettings(std::string_view text, const std::string& file, NetworkSettings* settings,
                         std::string* reason);

// The most bytes a services settings file may hold.
inline constexpr int kMaxServiceSettingsBytes = 1024 * 1024;

// The bytes of the services settings file at path into *text; false with a
// one-line reason in *error when it is not a file that can be read or is
// larger than kMaxServiceSettingsBytes.
bool ReadServiceSettingsFile(const std::string& path, std::string* text, std::string* error);

// The file to read when none is named: $VOKSERVICES when it is set and not
// empty (whether or not the file exists), else the first "services.ini"
// that exists beside a configuration file: beside config_file (one that the
// command line names, when it does), beside the file $VOKCONFIG names,
// beside the default configuration file; else empty (keep the built-in
// defaults).
std::string DefaultServiceSettingsPath(const std::string& config_file = {});

// A deadline in seconds written in decimal digits, 0 (none) to
// kMaxDeadlineSeconds; none for anything else. The command line reads its
// deadline option by the same rule.
std::optional<int> ParseDeadlineSeconds(std::string_view text);

// Whether path is a PEM file of authorities TLS can use; false with a
// one-line reason in *error when it cannot be read or holds no certificate.
bool CheckCaFile(const std::string& path, std::string* error);

// A number of connections, of a run or to one host, written in decimal
// digits, 1 to run::ParallelFetch::kMaxConnections; none for anything else.
// The command line reads its connections option by the same rule.
std::optional<int> ParseConnectionCount(std::string_view text);

// A bound on the bytes of a result page held in memory, written in decimal
// digits, 1 to run::Transport::kLargestMaxAnswerBytes; none for anything
// else.
std::optional<std::size_t> ParseMaxAnswerBytes(std::string_view text);

// The name of the settings file beside the default configuration file.
inline constexpr const char* kServiceSettingsFileName = "services.ini";

}  // namespace vok::settings
