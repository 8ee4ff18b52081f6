// The leading-number rule on arbitrary text: never crashes, and a whole
// number that converts lies within its type.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/leading_number.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vok::platform;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double value = ReadLeadingNumber(text);
  if (auto whole = ToInt32(value)) {
    if (std::fabs(static_cast<double>(*whole) - value) > 0.5) std::abort();
  }
  if (auto large = ToInt64(value)) {
    if (std::fabs(static_cast<double>(*large) - value) > 0.5) std::abort();
  }
  if (auto small = ToInt16(value)) {
    if (std::fabs(static_cast<double>(*small) - value) > 0.5) std::abort();
  }
  return 0;
}
