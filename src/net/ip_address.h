#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vok::net {

// A literal IPv4 or IPv6 address as its bytes, for the rules that look at
// where an address lies rather than at the name it was written as: ranges
// of a no_proxy list ("127.0.0.0/8") and the local networks an unattended
// run keeps away from. An IPv4 address is kept as the IPv6 address it maps
// to (::ffff:a.b.c.d), so that both spellings of it fall in the same ranges.
struct IpAddress {
  std::array<std::uint8_t, 16> bytes = {};
  bool v4 = false;  // written as IPv4 (or an IPv6 one mapping it)
};

// The address text writes: dotted IPv4 ("127.0.0.1") or IPv6 ("::1",
// without brackets or a zone). None for anything else, a name included.
std::optional<IpAddress> ReadIpAddress(std::string_view text);

// A range of addresses: those whose first bits bits are base's.
struct AddressRange {
  IpAddress base;
  int bits = 0;  // counted over the 128 bits of the IPv6 form
};

// A range as written in CIDR form: an address, "/" and the length of its
// prefix (0 to 32 for IPv4, 0 to 128 for IPv6). None for anything else.
std::optional<AddressRange> ReadAddressRange(std::string_view text);

// Whether address lies in range.
bool InRange(const AddressRange& range, const IpAddress& address);

// Where an address lies as far as a fetch is concerned: on this machine
// (loopback, and the unspecified address, which reaches it too), in a
// private network (RFC 1918, shared address space of RFC 6598, unique
// local IPv6), on the link alone (169.254.0.0/16, fe80::/10), or elsewhere.
enum class AddressScope { kPublic, kLoopback, kPrivate, kLinkLocal };
AddressScope ScopeOf(const IpAddress& address);

// The scope's name in a sentence: "loopback", "private", "link-local",
// "public".
std::string_view ScopeName(AddressScope scope);

}  // namespace vok::net
