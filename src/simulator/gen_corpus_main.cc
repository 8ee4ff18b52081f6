// vok-gen-corpus: writes a large corpus of generated pages for the
// simulator, for benchmarks and long runs.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/whole_number.h"
#include "simulator/corpus_generator.h"

namespace {

std::optional<std::size_t> ParseCount(std::string_view text) {
  return vok::platform::ParseDigits<std::size_t>(text);
}

}  // namespace

int main(int argc, char** argv) {
  // argv[0] counts too: 4 is DIR, PAGES and BYTES_PER_PAGE, and 5 adds SEED.
  if (argc < 4 || argc > 5) {
    std::fputs("usage: vok-gen-corpus DIR PAGES BYTES_PER_PAGE [SEED]\n", stderr);
    return 2;
  }
  const auto count = ParseCount(argv[2]);
  const auto bytes = ParseCount(argv[3]);
  // Without SEED the seed is 1, so such runs draw the same words each time.
  const auto seed = argc == 5 ? ParseCount(argv[4]) : std::optional<std::size_t>(1);
  if (!count || !bytes || !seed) {
    std::fputs("vok-gen-corpus: PAGES, BYTES_PER_PAGE and SEED are whole numbers\n", stderr);
    return 2;
  }
  std::string error;
  // GenerateCorpus checks the least page size itself, so a BYTES_PER_PAGE of 100 passes the checks
  // above and ends here with status 1, not 2.
  if (!vok::simulator::GenerateCorpus(argv[1], *count, *bytes, static_cast<std::uint32_t>(*seed),
                                      &error)) {
    std::fprintf(stderr, "vok-gen-corpus: %s\n", error.c_str());
    return 1;
  }
  std::printf("%zu pages of %zu bytes in %s\n", *count, *bytes, argv[1]);
  return 0;
}
