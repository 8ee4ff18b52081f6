#include "run/url_parts.h"

#include <string_view>

namespace vok::run {
namespace {

// Links begin with a seven-character scheme prefix; the host starts right
// after it (position 8, index 7).
constexpr std::size_t kHostStart = 7;

// Index of the "/" that ends the host, or npos when the link has none.
std::size_t FindSeparator(const std::string& link) { return link.find('/', kHostStart); }

// Appends text to out with every occurrence of from replaced by to.
void AppendReplacing(std::string_view text, char from, std::string_view to, std::string* out) {
  for (const char c : text) {
    if (c == from) {
      out->append(to);
    } else {
      out->push_back(c);
    }
  }
}

}  // namespace

std::optional<std::string> GetMachine(const std::string& link, platform::MessageLog& log) {
  if (link.empty()) {
    log.LogMessage("Internal error - null string in GetMachine");
    return std::string();
  }
  const std::size_t separator = FindSeparator(link);
  if (separator == std::string::npos) return std::nullopt;
  return link.substr(kHostStart, separator - kHostStart);
}

std::string GetUri(const std::string& link, platform::MessageLog& log) {
  if (link.empty()) {
    log.LogMessage("Internal error - null string in GetUri");
    return std::string();
  }
  const std::size_t separator = FindSeparator(link);
  if (separator == std::string::npos) return std::string();
  return link.substr(separator);
}

std::string EncodeQuery(const std::string& term) {
  // Three passes in this order, so that the plus signs standing for blanks
  // are made after the term's own plus signs have been encoded.
  std::string plus_encoded;
  AppendReplacing(term, '+', "%2B", &plus_encoded);
  std::string blanks_encoded;
  AppendReplacing(plus_encoded, ' ', "+", &blanks_encoded);
  std::string encoded;
  AppendReplacing(blanks_encoded, '"', "%22", &encoded);
  return encoded;
}

std::string StripLineBreaks(const std::string& text) {
  std::string stripped;
  stripped.reserve(text.size());
  for (const char c : text) {
    if (c != '\t' && c != '\r' && c != '\n') stripped.push_back(c);
  }
  return stripped;
}

}  // namespace vok::run
