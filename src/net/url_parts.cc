#include "net/url_parts.h"

#include "platform/ascii.h"
#include "platform/hex_digits.h"

namespace vok::net {
namespace {

// Links begin with a seven-character scheme prefix; the host starts right
// after it (position 8, index 7).
constexpr std::size_t kHostStart = 7;

// Index of the first character after the host part: the "/" of the path,
// the "?" of a query or the "#" of a fragment that follows the host
// directly, else the end of the link.
std::size_t HostEnd(const std::string& link) {
  if (link.size() <= kHostStart) return link.size();
  const std::size_t end = link.find_first_of("/?#", kHostStart);
  return end == std::string::npos ? link.size() : end;
}

// Bytes a search form sends as they are; every other byte but the blank is
// written as "%XX".
bool IsUnreserved(unsigned char c) {
  return platform::IsAsciiLetterOrDigit(static_cast<char>(c)) || c == '*' || c == '-' || c == '.' ||
         c == '_';
}

}  // namespace

std::string GetMachine(const std::string& link, platform::MessageLog& log) {
  if (link.empty()) {
    log.LogMessage("Internal error - null string in GetMachine");
    return std::string();
  }
  if (link.size() <= kHostStart) return std::string();
  return link.substr(kHostStart, HostEnd(link) - kHostStart);
}

std::string GetUri(const std::string& link, platform::MessageLog& log) {
  if (link.empty()) {
    log.LogMessage("Internal error - null string in GetUri");
    return std::string();
  }
  const std::size_t end = HostEnd(link);
  if (end == link.size()) return "/";
  if (link[end] == '/') return link.substr(end);
  return std::string("/").append(link, end);
}

std::string EncodeQuery(const std::string& term) {
  std::string encoded;
  encoded.reserve(term.size() * 3);
  for (const char byte : term) {
    const auto c = static_cast<unsigned char>(byte);
    if (IsUnreserved(c)) {
      encoded.push_back(byte);
    } else if (c == ' ') {
      encoded.push_back('+');
    } else {
      encoded.push_back('%');
      platform::AppendHexDigits(c, &encoded);
    }
  }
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

}  // namespace vok::net
