// Feeds arbitrary pages to the offline copies: the links rewrite, the pass
// that points links at stored files, the charset declaration and a whole
// single-file copy whose every requisite is answered (a stylesheet with the
// page itself, so that sheets import sheets), one in three failing. Checks
// that each returns, that a declaration only ever adds bytes, that the
// links passes keep a page they cannot read as it is, and that no more is
// embedded than was named and each address left out is listed once, with
// its reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "net/web_address.h"
#include "offline/charset_meta.h"
#include "offline/link_rewriter.h"
#include "offline/single_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vok::offline;
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  LinkContext context;
  context.final_address = "http://site.test/dir/page.htm";
  context.resolve = [](std::string_view base, std::string_view reference) {
    return vok::net::ResolveReference(base, reference);
  };
  context.local_file = [](std::string_view address) -> std::optional<std::string> {
    if (address.find("stored") == std::string_view::npos) return std::nullopt;
    return std::string("prefix1.htm");
  };
  if (page.size() > 4) {
    context.keep_begin = static_cast<unsigned char>(page[0]) % page.size();
    context.keep_end = context.keep_begin + static_cast<unsigned char>(page[1]);
  }
  std::string links;
  if (!RewriteLinks(page, context, &links) && links != page) std::abort();
  std::string files;
  if (!PointLinksAtFiles(links, context, &files) && files != links) std::abort();

  const std::string declared = WithCharsetMeta(page, "KOI8-R");
  if (declared.size() != page.size() &&
      declared.size() != page.size() + std::string_view("<meta charset=\"KOI8-R\">").size())
    std::abort();

  SinglePageLimits limits;
  limits.max_requisite_bytes = 4096;
  limits.max_page_bytes = 1 << 16;
  SinglePage copy(page, context, limits);
  std::size_t named = 0;
  while (const auto requisite = copy.Next()) {
    FetchedRequisite fetched;
    fetched.ok = named % 3 != 2;
    fetched.reason = "Failed to connect";
    fetched.content_type = requisite->kind == RequisiteKind::kStylesheet ? "text/css" : "image/png";
    fetched.bytes = std::string(page.substr(0, 1000));
    copy.Deliver(std::move(fetched));
    if (++named > 500) break;
  }
  const std::string single = copy.Finish();
  if (copy.embedded() > named) std::abort();
  std::set<std::string> left_out;
  for (const LeftOut& entry : copy.left_out()) {
    if (entry.reason.empty() || !left_out.insert(entry.address).second) std::abort();
  }
  if (!copy.parsed() && single != page) std::abort();
  return 0;
}
