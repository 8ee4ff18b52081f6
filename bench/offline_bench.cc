// Times the offline copies on a page built in memory, by default 1 MB with
// 5,000 links and 2,000 images, with any argument ten times that: the links
// rewrite, and a single-file copy whose every image is answered at once
// with 1 kB. Prints the throughput; asserts nothing.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

#include "net/web_address.h"
#include "offline/link_rewriter.h"
#include "offline/single_page.h"

namespace {

// Each entry's number goes into its addresses, so no two entries share a link or an image. The
// references are relative, and the base element in the head means that by HTML's rules they belong
// under /base/, not under the page's own /dir/.
std::string BuildPage(std::size_t scale) {
  std::string page =
      "<!DOCTYPE html><html><head><base href=\"/base/\"><link rel=stylesheet href=s.css>"
      "<style>p{background:url(bg.png)}</style></head><body>\n";
  for (std::size_t i = 0; i < 5000 * scale; ++i) {
    page += "<p class=entry><a href=\"page" + std::to_string(i) + ".htm?a=1&amp;b=2\">Entry " +
            std::to_string(i) + "</a> some text of the entry, some more text of it";
    // Remainders 0 and 1 of five get an image, so 5,000 entries give 2,000. Entry 5 names img5.png
    // twice, in src and srcset, and img5-2x.png once.
    if (i % 5 < 2) {
      page += "<img src=\"img" + std::to_string(i) + ".png\" srcset=\"img" + std::to_string(i) +
              "-2x.png 2x, img" + std::to_string(i) + ".png 1x\" alt=\"\">";
    }
    page += "</p>\n";
  }
  return page + "</body></html>\n";
}

}  // namespace

int main(int argc, char**) {
  // Only the presence of an argument counts; its value is not read.
  const std::string page = BuildPage(argc > 1 ? 10 : 1);
  vok::offline::LinkContext context;
  context.final_address = "http://site.example/dir/page.htm";
  context.resolve = [](std::string_view base, std::string_view reference) {
    return vok::net::ResolveReference(base, reference);
  };
  // Both throughputs divide this input size, in units of 1,000,000 bytes, by the time; the
  // output's size is printed separately.
  const double mb = static_cast<double>(page.size()) / 1e6;

  auto start = std::chrono::steady_clock::now();
  std::string links;
  const bool ok = vok::offline::RewriteLinks(page, context, &links);
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("%-13s %s, %.1f MB in %.3f s: %.1f MB/s\n", "RewriteLinks", ok ? "ok" : "FAILED", mb,
              elapsed.count(), mb / elapsed.count());

  start = std::chrono::steady_clock::now();
  vok::offline::SinglePage copy(page, context, {});
  std::size_t requisites = 0;
  // Each requisite is answered before the next is asked for, until Next returns nothing. Making
  // the 1,000-byte bodies falls inside the timed span.
  while (const auto requisite = copy.Next()) {
    vok::offline::FetchedRequisite fetched;
    fetched.ok = true;
    fetched.content_type =
        requisite->kind == vok::offline::RequisiteKind::kStylesheet ? "text/css" : "image/png";
    fetched.bytes = std::string(1000, 'x');
    copy.Deliver(std::move(fetched));
    ++requisites;
  }
  // The clock is read after Finish, so producing the final page counts too.
  const std::string single = copy.Finish();
  elapsed = std::chrono::steady_clock::now() - start;
  std::printf("%-13s %s, %.1f MB in %.3f s: %.1f MB/s (%zu requisites, %.1f MB out)\n",
              "SinglePage", copy.Summary().c_str(), mb, elapsed.count(), mb / elapsed.count(),
              requisites, static_cast<double>(single.size()) / 1e6);
  return 0;
}
