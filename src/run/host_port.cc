/*
 * Splits a link's host part and vets its port without touching the network. SplitHostPort
 * separates the two texts, the bracketed form first, then converts the port and asks
 * BadPortService, which searches a sorted table. Refusals leave through Fail, and *out is written
 * only after the last check, so a failed call leaves it as it was.
 */
#include "run/host_port.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <iterator>
#include <utility>

#include "platform/quoted.h"

namespace vok::run {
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
// The binary search in BadPortService relies on this order; an entry out of place could be missed
// and its port let through, so the build stops instead.
static_assert(std::is_sorted(std::begin(kBadPorts), std::end(kBadPorts)));

// An invalid argument rather than a failure of the network: the link itself
// is at fault.
constexpr int kBadLinkNumber = EINVAL;

// The result is false in every case, so that a caller can report and leave in one statement.
bool Fail(platform::ErrorRecord* error, std::string text) {
  error->Set(std::move(text), kBadLinkNumber);
  return false;
}

}  // namespace

std::optional<std::string_view> BadPortService(int port) {
  // Gives the first entry not below port, which need not be port itself: 24 lands on 25 and is
  // turned down by the comparison below. 10081 lands past the end, which must be tested before the
  // entry is read.
  const auto found = std::lower_bound(std::begin(kBadPorts), std::end(kBadPorts), port,
                                      [](const auto& entry, int p) { return entry.first < p; });
  if (found == std::end(kBadPorts) || found->first != port) return std::nullopt;
  // The view refers to a string literal, so it stays valid after the call.
  return found->second;
}

bool SplitHostPort(std::string_view host_part, HostPort* out, platform::ErrorRecord* error) {
  std::string_view host = host_part;
  std::string_view port_text;
  if (host.starts_with('[')) {
    // A literal IPv6 address: its colons are not the port's.
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos)
      return Fail(error,
                  "The host " + platform::Quoted(host_part) + " in the link is not well formed");
    if (close + 1 < host.size()) {
      if (host[close + 1] != ':')
        return Fail(error,
                    "The host " + platform::Quoted(host_part) + " in the link is not well formed");
      // For "[::1]:8080" close is 4, so the port text starts at 6 and the host is the 3 characters
      // from 1. For "[::1]:" the start equals the length, which substr allows, giving an empty
      // port.
      port_text = host.substr(close + 2);
    }
    // Comes after the port is taken, since close counts from the opening bracket.
    host = host.substr(1, close - 1);
  } else if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    port_text = host.substr(colon + 1);
    host = host.substr(0, colon);
  }
  // Catches "", ":80" and "[]" alike, before the port is looked at.
  if (host.empty()) return Fail(error, "The link names no host");

  int port = 0;
  if (!port_text.empty()) {
    const char* end = port_text.data() + port_text.size();
    const bool digits = std::all_of(port_text.begin(), port_text.end(),
                                    [](char c) { return c >= '0' && c <= '9'; });
    const auto [stop, ec] = std::from_chars(port_text.data(), end, port);
    // Too many digits for an int show in ec, while 70000 converts and fails the range. A written 0
    // is refused, so 0 in *out means only that no port was given; leading zeros pass, "080" being
    // 80.
    if (!digits || ec != std::errc() || stop != end || port < 1 || port > 65535)
      return Fail(error, "The port " + platform::Quoted(port_text) +
                             " in the link is not a number from 1 to 65535");
    if (const auto service = BadPortService(port))
      return Fail(error, "Port " + std::to_string(port) + " is kept for " + std::string(*service) +
                             ": browsers never fetch from it");
  }
  out->host = std::string(host);
  out->port = port;
  return true;
}

}  // namespace vok::run
