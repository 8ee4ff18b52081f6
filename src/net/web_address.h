#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/error_record.h"

namespace vok::net {

// An absolute http:// or https:// address taken apart: where to connect,
// whether over TLS, and what to ask for. Made by ParseWebAddress, the one
// parser of such addresses, and written back by WebAddressText.
struct WebAddress {
  bool tls = false;  // the scheme: https:// when set, else http://
  std::string host;  // a name or a literal address, without an IPv6 address's brackets
  int port = 0;      // as the address writes it; 0 when it names none
  // What follows the host: the path and the query, "/" when there is
  // neither; the fragment ("#...") is not part of it.
  std::string target;
};

// The port an address of the scheme means when it names none: 80 or 443.
int DefaultPort(bool tls);

// True when text begins with "https://" in any letter case.
bool IsHttpsAddress(std::string_view text);
// True when text begins with "http://" or "https://" in any letter case.
bool IsWebAddress(std::string_view text);

// Takes apart url, which must begin with "http://" or "https://" (the scheme
// in any letter case); the host part ends at the first "/", "?" or "#" and
// is read by SplitHostPort. A user name and password before "@" are
// dropped: they are never sent. On success fills *out and returns true. On
// failure leaves *out alone and returns false with the reason, a sentence
// fit for the run's log, in *error (number EINVAL): another scheme, no
// host, a blank or a control byte in the host, a host part that is not
// well formed, a port that is no number from 1 to 65535 or one kept for
// another protocol (BadPortService).
bool ParseWebAddress(std::string_view url, WebAddress* out, platform::ErrorRecord* error);

// The address as text: "http://" or "https://", the host (in brackets when
// it is an IPv6 address), ":port" unless the port is 0 or the scheme's own,
// then the target.
std::string WebAddressText(const WebAddress& address);

// The host and port as a Host header gives them: the host (in brackets when
// it is an IPv6 address), then ":port" unless port is the scheme's own.
std::string HostAndPort(const std::string& host, int port, bool tls);

// The absolute address that reference (a link's href, a Location header)
// stands for on the page whose address is base, as a browser resolves it
// (RFC 3986, section 5): an absolute reference stands for itself, "//host/x"
// takes base's scheme, "/x" base's host, "x" and "../x" are taken from
// base's folder, "?q" replaces base's query, and "." and ".." segments are
// removed. Blanks around reference and tabs and line breaks inside it are
// dropped first, as browsers do. The scheme comes out in lower case; the
// fragment is dropped. None when base is no http:// or https:// address or
// the result would be one of another scheme (mailto:, javascript:, ftp:).
std::optional<std::string> ResolveReference(std::string_view base, std::string_view reference);

// path with every byte that may not stand in a request line as it is (a
// blank, a control byte, a byte from 127 up, '"', '<', '>' and '`') written
// as "%" and two upper-case hex digits, as browsers send an address; "%"
// itself and every other byte stay.
std::string EncodeRequestPath(std::string_view path);

}  // namespace vok::net
