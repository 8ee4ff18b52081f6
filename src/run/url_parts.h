#pragma once

#include <optional>
#include <string>

#include "platform/message_log.h"

namespace vok::run {

// A link is taken to begin with a seven-character scheme prefix ("http://");
// the host runs from position 8 up to the first "/" at or after it, the path
// is the rest, that "/" included.

// The host of link, or no value when no "/" stands at or after position 8.
// An empty link logs "Internal error - null string in GetMachine" and gives an
// empty host.
std::optional<std::string> GetMachine(const std::string& link, platform::MessageLog& log);

// The path of link. An empty link logs "Internal error - null string in GetUri"
// and gives an empty path.
std::string GetUri(const std::string& link, platform::MessageLog& log);

// The search term as it goes into request lines: every "+" becomes "%2B",
// then every blank "+", then every double quote "%22". Nothing else changes.
std::string EncodeQuery(const std::string& term);

// Removes tab, CR and LF from a path or reference before it goes into a
// request line, as browsers strip them from addresses.
std::string StripLineBreaks(const std::string& text);

}  // namespace vok::run
