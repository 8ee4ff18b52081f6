#pragma once

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vok::platform {

// The leading-number rule, used wherever a field's text is read as a number:
// blanks and tabs are skipped, then an optional sign, digits, an optional
// decimal part and an optional exponent; the first other character ends the
// number. Text without a number gives 0.
double ReadLeadingNumber(std::string_view text);

// The number text holds when, but for blanks and tabs around it, it is
// nothing but a number of that rule ("12", " -1.5e3 "); none for anything
// else ("", "12 pages", "5e").
std::optional<double> ReadNumberAlone(std::string_view text);

// Rounds value to a whole number, halves to the even neighbour. Returns no
// value when the rounded value lies outside the range of the target type
// (reported as the conversion error "Overflow").
std::optional<std::int16_t> ToInt16(double value);
std::optional<std::int32_t> ToInt32(double value);
std::optional<std::int64_t> ToInt64(double value);

// The text of the conversion error, as the run and the configuration reader
// report it, and its number among the errno values every error record
// carries.
inline constexpr const char* kOverflowText = "Overflow";
inline constexpr int kOverflowNumber = EOVERFLOW;

}  // namespace vok::platform
