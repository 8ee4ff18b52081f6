// Feeds arbitrary result pages to one link extractor, chosen at build time,
// and checks what every extractor promises: each link starts with "http",
// holds no double quote and stands in the page; and that the links packed
// into a copy of the page itself, as a run extracts them, are the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/link_extraction.h"

#ifndef VOK_EXTRACTOR
#error "VOK_EXTRACTOR names the extractor to fuzz"
#endif

namespace {

bool Extract(std::string_view page, vok::services::LinkList* links) {
  using namespace vok::services;
  return VOK_EXTRACTOR;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  vok::services::LinkList links{"left over from the page before"};
  const bool ok = Extract(page, &links);
  if (ok) {
    for (const auto& link : links) {
      if (link.rfind("http", 0) != 0) std::abort();
      if (link.find('"') != std::string::npos) std::abort();
      if (page.find(link) == std::string_view::npos) std::abort();
    }
  }
  std::string copy(page);
  vok::services::LinkList in_page{"left over from the page before"};
  in_page.PackInto(copy.data(), copy.size());
  if (Extract(copy, &in_page) != ok) std::abort();
  if (ok && !(in_page == links)) std::abort();
  if (in_page.page_bytes_used() > size) std::abort();
  return 0;
}
