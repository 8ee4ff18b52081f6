/*
 * Turns address and CIDR texts into one 16-byte form and tests ranges by comparing leading bits.
 * IPv4 sits in the last 4 bytes behind the mapped prefix, so a single comparison serves both
 * families, and IPv4 prefix lengths are shifted by 96 to fit. ScopeOf runs an address through a
 * fixed table of local ranges and calls whatever matches none of them public.
 */
#include "net/ip_address.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>
#include <string>

namespace vok::net {
namespace {

// The range is kept as text and parsed at each lookup.
struct Scoped {
  const char* range;
  AddressScope scope;
};

// The ranges that do not lie on the open network, each with its scope.
constexpr Scoped kLocalRanges[] = {
    {"127.0.0.0/8", AddressScope::kLoopback},   {"0.0.0.0/8", AddressScope::kLoopback},
    {"::1/128", AddressScope::kLoopback},       {"::/128", AddressScope::kLoopback},
    {"10.0.0.0/8", AddressScope::kPrivate},     {"172.16.0.0/12", AddressScope::kPrivate},
    {"192.168.0.0/16", AddressScope::kPrivate}, {"100.64.0.0/10", AddressScope::kPrivate},
    {"fc00::/7", AddressScope::kPrivate},       {"169.254.0.0/16", AddressScope::kLinkLocal},
    {"fe80::/10", AddressScope::kLinkLocal},
};

}  // namespace

std::optional<IpAddress> ReadIpAddress(std::string_view text) {
  // inet_pton wants a terminated text, and no more than an address's.
  if (text.empty() || text.size() > INET6_ADDRSTRLEN) return std::nullopt;
  const std::string terminated(text);
  IpAddress address;
  in_addr v4;
  // IPv4 is tried first; the leading 10 bytes are already zero, so only the two 0xff bytes and the
  // address need setting.
  if (inet_pton(AF_INET, terminated.c_str(), &v4) == 1) {
    address.bytes[10] = address.bytes[11] = 0xff;
    std::memcpy(&address.bytes[12], &v4, 4);
    address.v4 = true;
    return address;
  }
  in6_addr v6;
  if (inet_pton(AF_INET6, terminated.c_str(), &v6) != 1) return std::nullopt;
  std::memcpy(address.bytes.data(), &v6, 16);
  constexpr std::uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  address.v4 = std::memcmp(address.bytes.data(), kMapped, sizeof kMapped) == 0;
  return address;
}

std::optional<AddressRange> ReadAddressRange(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::optional<IpAddress> base = ReadIpAddress(text.substr(0, slash));
  const std::string_view length = text.substr(slash + 1);
  int bits = -1;
  const char* end = length.data() + length.size();
  const auto [stop, ec] = std::from_chars(length.data(), end, bits);
  if (!base || length.empty() || ec != std::errc() || stop != end || bits < 0 ||
      bits > (base->v4 ? 32 : 128))
    return std::nullopt;
  // "0.0.0.0/0" is every IPv4 address, not every address.
  return AddressRange{*base, base->v4 ? bits + 96 : bits};
}

bool InRange(const AddressRange& range, const IpAddress& address) {
  const int whole = range.bits / 8;
  if (std::memcmp(range.base.bytes.data(), address.bytes.data(), whole) != 0) return false;
  const int rest = range.bits % 8;
  // For a 128-bit range this return also prevents reading bytes[16], past the end of the array.
  if (rest == 0) return true;
  const auto mask = static_cast<std::uint8_t>(0xff << (8 - rest));
  return (range.base.bytes[whole] & mask) == (address.bytes[whole] & mask);
}

AddressScope ScopeOf(const IpAddress& address) {
  // The parsed range is dereferenced unchecked, so every table entry must be valid CIDR text.
  for (const Scoped& local : kLocalRanges)
    if (InRange(*ReadAddressRange(local.range), address)) return local.scope;
  return AddressScope::kPublic;
}

std::string_view ScopeName(AddressScope scope) {
  switch (scope) {
    case AddressScope::kLoopback:
      return "loopback";
    case AddressScope::kPrivate:
      return "private";
    case AddressScope::kLinkLocal:
      return "link-local";
    case AddressScope::kPublic:
      break;
  }
  return "public";
}

}  // namespace vok::net
