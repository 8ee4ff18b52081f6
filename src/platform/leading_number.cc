#include "platform/leading_number.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

#include "platform/ascii.h"

namespace vok::platform {
namespace {

template <typename Int>
std::optional<Int> ToWhole(double value) {
  if (std::isnan(value)) return std::nullopt;
  // nearbyint rounds halves to the even neighbour in the default rounding mode.
  const double rounded = std::nearbyint(value);
  // The largest value of a 64-bit type is no double: it rounds up to the
  // power of two just past it, which must be out of range too.
  if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
      rounded >= static_cast<double>(std::numeric_limits<Int>::max()) + 1.0) {
    return std::nullopt;
  }
  return static_cast<Int>(rounded);
}

// Where the leading number of text lies: *start after the blanks, *stop
// after its last character. False when text holds none.
bool FindLeadingNumber(std::string_view text, std::size_t* start, std::size_t* stop) {
  std::size_t i = 0;
  while (i < text.size() && IsLineBlank(text[i])) ++i;
  *start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t digits_start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  std::size_t mantissa_digits = i - digits_start;
  if (i < text.size() && text[i] == '.') {
    std::size_t j = i + 1;
    while (j < text.size() && IsDigit(text[j])) ++j;
    mantissa_digits += j - i - 1;
    if (mantissa_digits > 0) i = j;
  }
  if (mantissa_digits == 0) return false;
  // An exponent counts only when at least one digit follows its letter.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const std::size_t exp_digits = j;
    while (j < text.size() && IsDigit(text[j])) ++j;
    if (j > exp_digits) i = j;
  }
  *stop = i;
  return true;
}

double NumberAt(std::string_view text, std::size_t start, std::size_t i) {
  // The number is read as the C locale spells it: the decimal point is "."
  // on every machine, whatever the user's locale (which a Qt application
  // adopts). from_chars takes no "+"; the sign has been checked already.
  std::string_view number = text.substr(start, i - start);
  if (number.front() == '+') number.remove_prefix(1);
  double value = 0.0;
  const auto [end, status] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (status == std::errc() && end == number.data() + number.size()) return value;
  // Out of range. A magnitude beyond the range of double reads as the
  // largest double of its sign, so that every whole-number conversion
  // reports it as out of range; one too small to hold reads as the nearest
  // value the stream gives (0 or a denormal).
  std::istringstream stream{std::string(text.substr(start, i - start))};
  stream.imbue(std::locale::classic());
  stream >> value;
  return value;
}

}  // namespace

double ReadLeadingNumber(std::string_view text) {
  std::size_t start = 0;
  std::size_t stop = 0;
  return FindLeadingNumber(text, &start, &stop) ? NumberAt(text, start, stop) : 0.0;
}

std::optional<double> ReadNumberAlone(std::string_view text) {
  text = TrimLineBlanks(text);
  std::size_t start = 0;
  std::size_t stop = 0;
  if (!FindLeadingNumber(text, &start, &stop) || stop != text.size()) return std::nullopt;
  return NumberAt(text, start, stop);
}

std::optional<std::int16_t> ToInt16(double value) { return ToWhole<std::int16_t>(value); }
std::optional<std::int32_t> ToInt32(double value) { return ToWhole<std::int32_t>(value); }
std::optional<std::int64_t> ToInt64(double value) { return ToWhole<std::int64_t>(value); }

}  // namespace vok::platform
