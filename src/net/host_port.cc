#include "net/host_port.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <iterator>
#include <utility>

#include "net/ip_address.h"
#include "platform/ascii.h"
#include "platform/quoted.h"
#include "platform/whole_number.h"

namespace vok::net {
namespace {

// The ports browsers never fetch from, with the service each is kept for,
// in ascending order.
constexpr std::pair<int, std::string_view> kBadPorts[] = {
    {1, "tcpmux"},          {7, "echo"},          {9, "discard"},       {11, "systat"},
    {13, "daytime"},        {15, "netstat"},      {17, "qotd"},         {19, "chargen"},
    {20, "ftp-data"},       {21, "ftp"},          {22, "ssh"},          {23, "telnet"},
    {25, "smtp"},           {37, "time"},         {42, "name"},         {43, "nicname"},
    {53, "domain"},         {69, "tftp"},         {77, "priv-rjs"},     {79, "finger"},
    {87, "ttylink"},        {95, "supdup"},       {101, "hostname"},    {102, "iso-tsap"},
    {103, "gppitnp"},       {104, "acr-nema"},    {109, "pop2"},        {110, "pop3"},
    {111, "sunrpc"},        {113, "auth"},        {115, "sftp"},        {117, "uucp-path"},
    {119, "nntp"},          {123, "ntp"},         {135, "epmap"},       {137, "netbios-ns"},
    {139, "netbios-ssn"},   {143, "imap"},        {161, "snmp"},        {179, "bgp"},
    {389, "ldap"},          {427, "svrloc"},      {465, "submissions"}, {512, "exec"},
    {513, "login"},         {514, "shell"},       {515, "printer"},     {526, "tempo"},
    {530, "courier"},       {531, "chat"},        {532, "netnews"},     {540, "uucp"},
    {548, "afp"},           {554, "rtsp"},        {556, "remotefs"},    {563, "nntps"},
    {587, "submission"},    {601, "syslog-conn"}, {636, "ldaps"},       {989, "ftps-data"},
    {990, "ftps"},          {993, "imaps"},       {995, "pop3s"},       {1719, "h323gatestat"},
    {1720, "h323hostcall"}, {1723, "pptp"},       {2049, "nfs"},        {3659, "apple-sasl"},
    {4045, "npp"},          {4190, "sieve"},      {5060, "sip"},        {5061, "sips"},
    {6000, "x11"},          {6566, "sane-port"},  {6665, "ircu"},       {6666, "ircu"},
    {6667, "ircu"},         {6668, "ircu"},       {6669, "ircu"},       {6679, "osaut"},
    {6697, "ircs-u"},       {10080, "amanda"},
};
static_assert(std::is_sorted(std::begin(kBadPorts), std::end(kBadPorts)));

// An invalid argument rather than a failure of the network: the link itself
// is at fault.
constexpr int kBadLinkNumber = EINVAL;

bool Fail(platform::ErrorRecord* error, std::string text) {
  error->Set(std::move(text), kBadLinkNumber);
  return false;
}

}  // namespace

std::optional<std::string_view> BadPortService(int port) {
  const auto found = std::lower_bound(std::begin(kBadPorts), std::end(kBadPorts), port,
                                      [](const auto& entry, int p) { return entry.first < p; });
  if (found == std::end(kBadPorts) || found->first != port) return std::nullopt;
  return found->second;
}

bool ReadHostPort(std::string_view host_part, std::string_view* host, std::string_view* port_text) {
  if (host_part.starts_with('[')) {
    // A literal IPv6 address: its colons are not the port's.
    const std::size_t close = host_part.find(']');
    if (close == std::string_view::npos) return false;
    std::string_view port;
    if (close + 1 < host_part.size()) {
      if (host_part[close + 1] != ':') return false;
      port = host_part.substr(close + 2);
    }
    *host = host_part.substr(1, close - 1);
    *port_text = port;
    return true;
  }
  const std::size_t colon = host_part.find(':');
  if (colon == std::string_view::npos || colon == host_part.rfind(':')) {
    *host = host_part.substr(0, colon);
    *port_text = colon == std::string_view::npos ? std::string_view() : host_part.substr(colon + 1);
    return true;
  }
  // More than one colon and no brackets: an IPv6 address as a whole, which
  // cannot name a port ("fe80::1:8080" is itself an address).
  const std::string_view address = host_part.substr(0, host_part.find('%'));
  const bool v6 = std::all_of(address.begin(), address.end(), [](char c) {
    return platform::IsHexDigit(c) || c == ':' || c == '.';
  });
  if (!v6) return false;
  *host = host_part;
  *port_text = {};
  return true;
}

bool IsHostName(std::string_view host) {
  if (host.find(':') != std::string_view::npos) return ReadIpAddress(host).has_value();
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
    return platform::IsAsciiLetterOrDigit(c) || c == '-' || c == '_' || c == '.';
  });
}

std::optional<int> ReadPortNumber(std::string_view text) {
  const std::optional<int> port = platform::ParseDigits<int>(text);
  if (!port || *port < 1 || *port > 65535) return std::nullopt;
  return port;
}

bool SplitHostPort(std::string_view host_part, HostPort* out, platform::ErrorRecord* error) {
  std::string_view host;
  std::string_view port_text;
  if (!ReadHostPort(host_part, &host, &port_text))
    return Fail(error,
                "The host " + platform::Quoted(host_part) + " in the link is not well formed");
  if (host.empty()) return Fail(error, "The link names no host");
  if (host.find(':') != std::string_view::npos && host.find('%') != std::string_view::npos)
    return Fail(error, "An IPv6 zone in a link is not supported: " + platform::Quoted(host_part));

  int port = 0;
  if (!port_text.empty()) {
    const std::optional<int> number = ReadPortNumber(port_text);
    if (!number)
      return Fail(error, "The port " + platform::Quoted(port_text) +
                             " in the link is not a number from 1 to 65535");
    port = *number;
    if (const auto service = BadPortService(port))
      return Fail(error, "Port " + std::to_string(port) + " is kept for " + std::string(*service) +
                             ": browsers never fetch from it");
  }
  out->host = std::string(host);
  out->port = port;
  return true;
}

}  // namespace vok::net
