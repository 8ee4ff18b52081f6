// Feeds arbitrary sheets to the CSS tokenizer and checks what it promises:
// each address lies inside the sheet, after the one before; a rewrite that
// replaces nothing gives the sheet back byte for byte, and one that replaces
// every address leaves a sheet in which the tokenizer finds exactly the
// replacements, where they were, of the same kinds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "offline/css_addresses.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vok::offline;
  const std::string_view css(reinterpret_cast<const char*>(data), size);
  const auto found = FindCssAddresses(css);
  std::size_t after = 0;
  for (const CssAddress& address : found) {
    if (address.begin < after || address.end <= address.begin || address.end > css.size())
      std::abort();
    after = address.end;
  }
  if (RewriteCss(css, [](const CssAddress&) { return std::optional<std::string>(); }) != css)
    std::abort();
  const std::string rewritten =
      RewriteCss(css, [](const CssAddress& address) { return address.address + "\")<x>"; });
  const auto again = FindCssAddresses(rewritten);
  if (again.size() != found.size()) std::abort();
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (again[i].address != found[i].address + "\")<x>" || again[i].import != found[i].import)
      std::abort();
  }
  return 0;
}
