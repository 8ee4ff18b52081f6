#include "net/web_address.h"

#include <cerrno>

#include "net/host_port.h"
#include "platform/ascii.h"
#include "platform/hex_digits.h"
#include "platform/quoted.h"
#include "platform/web_ports.h"

namespace vok::net {
namespace {

constexpr std::string_view kHttp = "http://";
constexpr std::string_view kHttps = "https://";

using platform::StartsWithNoCase;

// An address's pieces as RFC 3986 names them; the fragment is never kept.
struct UriParts {
  std::string scheme;  // lower case, without ":"
  bool has_authority = false;
  std::string authority;
  std::string path;
  bool has_query = false;
  std::string query;  // without "?"
};

// Splits a reference; a scheme is recognised only where it is well formed
// (a letter, then letters, digits, "+", "-" or ".", then ":").
UriParts SplitReference(std::string_view text) {
  UriParts parts;
  if (const std::size_t hash = text.find('#'); hash != std::string_view::npos)
    text = text.substr(0, hash);
  std::size_t at = 0;
  if (!text.empty() && platform::IsAsciiLetter(text[0])) {
    std::size_t i = 1;
    while (i < text.size() && (platform::IsAsciiLetterOrDigit(text[i]) || text[i] == '+' ||
                               text[i] == '-' || text[i] == '.'))
      ++i;
    if (i < text.size() && text[i] == ':') {
      parts.scheme = platform::AsciiLower(text.substr(0, i));
      at = i + 1;
    }
  }
  if (text.substr(at).starts_with("//")) {
    parts.has_authority = true;
    const std::size_t end = text.find_first_of("/?", at + 2);
    parts.authority = std::string(
        text.substr(at + 2, end == std::string_view::npos ? std::string_view::npos : end - at - 2));
    at = end == std::string_view::npos ? text.size() : end;
  }
  const std::size_t question = text.find('?', at);
  parts.path = std::string(
      text.substr(at, question == std::string_view::npos ? std::string_view::npos : question - at));
  if (question != std::string_view::npos) {
    parts.has_query = true;
    parts.query = std::string(text.substr(question + 1));
  }
  return parts;
}

// RFC 3986, section 5.2.4.
std::string RemoveDotSegments(std::string_view input) {
  std::string output;
  while (!input.empty()) {
    if (input.starts_with("../")) {
      input.remove_prefix(3);
    } else if (input.starts_with("./")) {
      input.remove_prefix(2);
    } else if (input.starts_with("/./")) {
      input.remove_prefix(2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.starts_with("/../") || input == "/..") {
      input = input.size() == 3 ? std::string_view("/") : input.substr(3);
      const std::size_t slash = output.rfind('/');
      output.resize(slash == std::string::npos ? 0 : slash);
    } else if (input == "." || input == "..") {
      input = {};
    } else {
      const std::size_t next = input.find('/', input.starts_with('/') ? 1 : 0);
      const std::size_t length = next == std::string_view::npos ? input.size() : next;
      output.append(input.substr(0, length));
      input.remove_prefix(length);
    }
  }
  return output;
}

// RFC 3986, section 5.2.3.
std::string Merge(const UriParts& base, std::string_view path) {
  if (base.has_authority && base.path.empty()) return std::string("/").append(path);
  const std::size_t slash = base.path.rfind('/');
  if (slash == std::string::npos) return std::string(path);
  return base.path.substr(0, slash + 1) + std::string(path);
}

// Drops blanks and control bytes around text and tabs and line breaks
// inside it.
std::string Cleaned(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  std::string cleaned;
  cleaned.reserve(text.size());
  for (const char c : text) {
    if (c != '\t' && c != '\r' && c != '\n') cleaned.push_back(c);
  }
  return cleaned;
}

bool IsWebScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

}  // namespace

int DefaultPort(bool tls) { return tls ? platform::kHttpsPort : platform::kHttpPort; }

bool IsHttpsAddress(std::string_view text) { return StartsWithNoCase(text, kHttps); }

bool IsWebAddress(std::string_view text) {
  return StartsWithNoCase(text, kHttp) || StartsWithNoCase(text, kHttps);
}

bool ParseWebAddress(std::string_view url, WebAddress* out, platform::ErrorRecord* error) {
  WebAddress address;
  std::size_t at = 0;
  if (StartsWithNoCase(url, kHttps)) {
    address.tls = true;
    at = kHttps.size();
  } else if (StartsWithNoCase(url, kHttp)) {
    at = kHttp.size();
  } else {
    error->Set("The address " + platform::Quoted(url) + " is not an http:// or https:// one",
               EINVAL);
    return false;
  }
  std::size_t end = url.find_first_of("/?#", at);
  if (end == std::string_view::npos) end = url.size();
  std::string_view authority = url.substr(at, end - at);
  // "user:password@" is never sent; the host is what follows the last "@".
  if (const std::size_t userinfo = authority.rfind('@'); userinfo != std::string_view::npos)
    authority.remove_prefix(userinfo + 1);
  HostPort where;
  if (!SplitHostPort(authority, &where, error)) return false;
  // No name holds a blank or a control byte; in a request line to a proxy
  // or a Host header one would make a request of another shape.
  for (const char c : where.host) {
    if (platform::IsControlOrSpace(c)) {
      error->Set("The host " + platform::Quoted(where.host) + " in the link is not well formed",
                 EINVAL);
      return false;
    }
  }
  address.host = std::move(where.host);
  address.port = where.port;
  std::string_view rest = url.substr(end);
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos)
    rest = rest.substr(0, hash);
  address.target = rest.starts_with('/') ? std::string(rest) : std::string("/").append(rest);
  *out = std::move(address);
  return true;
}

std::string HostAndPort(const std::string& host, int port, bool tls) {
  std::string text = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  if (port != 0 && port != DefaultPort(tls)) text.append(":").append(std::to_string(port));
  return text;
}

std::string WebAddressText(const WebAddress& address) {
  return std::string(address.tls ? kHttps : kHttp) +
         HostAndPort(address.host, address.port, address.tls) + address.target;
}

std::optional<std::string> ResolveReference(std::string_view base_text,
                                            std::string_view reference) {
  const UriParts base = SplitReference(Cleaned(base_text));
  if (!IsWebScheme(base.scheme) || !base.has_authority) return std::nullopt;
  UriParts ref = SplitReference(Cleaned(reference));
  // "http:x" with the base's own scheme is a relative reference, as
  // browsers read it; with the other web scheme it names a host.
  if (!ref.scheme.empty() && !ref.has_authority && IsWebScheme(ref.scheme)) {
    if (ref.scheme == base.scheme) {
      ref.scheme.clear();
    } else {
      const std::size_t slash = ref.path.find('/');
      ref.has_authority = true;
      ref.authority = ref.path.substr(0, slash);
      ref.path = slash == std::string::npos ? std::string() : ref.path.substr(slash);
    }
  }

  UriParts target;
  if (!ref.scheme.empty()) {
    if (!IsWebScheme(ref.scheme)) return std::nullopt;
    target = ref;
    target.path = RemoveDotSegments(ref.path);
  } else if (ref.has_authority) {
    target = ref;
    target.scheme = base.scheme;
    target.path = RemoveDotSegments(ref.path);
  } else {
    target.scheme = base.scheme;
    target.has_authority = true;
    target.authority = base.authority;
    if (ref.path.empty()) {
      target.path = base.path;
      target.has_query = ref.has_query || base.has_query;
      target.query = ref.has_query ? ref.query : base.query;
    } else {
      target.path = RemoveDotSegments(ref.path.starts_with('/') ? ref.path : Merge(base, ref.path));
      target.has_query = ref.has_query;
      target.query = ref.query;
    }
  }
  std::string text = target.scheme + "://" + target.authority;
  text += target.path.empty() ? "/" : target.path;
  if (target.has_query) text += "?" + target.query;
  return text;
}

std::string EncodeRequestPath(std::string_view path) {
  std::string encoded;
  encoded.reserve(path.size());
  for (const char byte : path) {
    const auto c = static_cast<unsigned char>(byte);
    if (c <= ' ' || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '`') {
      encoded.push_back('%');
      platform::AppendHexDigits(c, &encoded);
    } else {
      encoded.push_back(byte);
    }
  }
  return encoded;
}

}  // namespace vok::net
