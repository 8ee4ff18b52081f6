#pragma once

#include <span>
#include <string>
#include <string_view>

#include "config/settings_store.h"

namespace vok::frontend {

// Sets key of section to value in the services settings file at path,
// keeping every other byte of the file as it was (comments, blank lines,
// line ends, the other sections and keys; config::SetIniValue says where a
// new key or section goes), and makes the file when there is none yet.
// The file is replaced whole, so that a crash leaves either the old file or
// the new one, with the old one's permissions.
//
// The changed file must read as LoadServiceSettings reads it: a section and
// key it knows (a row of ServiceSettingKeys(), a host of [resolve], a key
// of a [service:NAME] section) with a value it takes. Returns false with a
// one-line reason in *error, the file left as it was, when the result would
// not read, when value cannot stand on one line as given (a line end, a
// blank at either end), or when the file cannot be read or written.
bool SetServiceSetting(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view value, std::string* error);

// Sets every key of values as SetServiceSetting sets one, in one write: the
// file takes all of them or, with the reason of the first refused in
// *error, none.
bool SetServiceSettings(const std::string& path, std::span<const config::SettingValue> values,
                        std::string* error);

// Adds section, the lines of a section with its section line first (a
// [service:NAME] section made from a search description, say), at the end
// of the services settings file at path as config::AppendIniLines adds
// them, keeping every other byte, and makes the file when there is none
// yet; written as SetServiceSetting writes. Returns false with a one-line
// reason in *error, the file left as it was, when the file would then not
// read (the reader's own reason: a service whose name is taken by a
// built-in one or a section of the file, in any letter case, among them),
// when section does not begin with a section line, or when the file cannot
// be read or written.
bool AddServiceSection(const std::string& path, std::string_view section, std::string* error);

// Whether AddServiceSection would add section to the file at path as it
// stands now, without writing; false with its reason otherwise.
bool CheckServiceSection(const std::string& path, std::string_view section, std::string* error);

}  // namespace vok::frontend
