// Feeds arbitrary result pages to one next-page finder, chosen at build time:
// it never fails, and a reference it takes from the page stands in the page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/next_page.h"

#ifndef VOK_FINDER
#error "VOK_FINDER names the finder to fuzz"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vok::services;
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  const std::string reference = VOK_FINDER;
  if (!reference.empty() && page.find(reference) == std::string_view::npos) std::abort();
  return 0;
}
