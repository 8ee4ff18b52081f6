#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vok::platform {

// text as a whole number in decimal: an optional "-" and digits, nothing
// else (no blanks, no "+", no fraction). None for anything else and for a
// value beyond 64 bits. For numbers that a program wrote or a user typed
// into a settings file, where "10 pages" is a mistake rather than a 10.
inline std::optional<std::int64_t> ParseWholeNumber(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || stop != end) return std::nullopt;
  return value;
}

// text as a number in decimal digits alone: no sign, no blanks, no
// fraction. None for anything else and for a value beyond Number's range.
template <typename Number>
std::optional<Number> ParseDigits(std::string_view text) {
  Number value{};
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace vok::platform
