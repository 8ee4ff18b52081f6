/*
 * Fills a directory with numbered HTML pages of one exact size, their text drawn from a fixed word
 * list. GenerateCorpus checks the size, makes the directory and then writes page after page, with
 * Page building each one in memory. One random generator runs through all the pages, so a page's
 * text depends on the seed, the page size and its number, while a larger count only adds pages
 * after the same first ones.
 */
#include "simulator/corpus_generator.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace vok::simulator {
namespace {

// The accented letters are single bytes above 127. A \x escape takes in as many hex digits as
// follow it, so the last "e" of the twentieth word needs a literal of its own.
constexpr std::array<std::string_view, 32> kVocabulary = {"offline",
                                                          "reading",
                                                          "search",
                                                          "page",
                                                          "library",
                                                          "archive",
                                                          "river",
                                                          "mountain",
                                                          "garden",
                                                          "harbour",
                                                          "lantern",
                                                          "orchard",
                                                          "copper",
                                                          "meadow",
                                                          "signal",
                                                          "engine",
                                                          "caf\xe9",
                                                          "na\xefve",
                                                          "r\xe9sum\xe9",
                                                          "stra\xdf"
                                                          "e",
                                                          "folder",
                                                          "index",
                                                          "network",
                                                          "modem",
                                                          "letter",
                                                          "winter",
                                                          "island",
                                                          "bridge",
                                                          "window",
                                                          "kettle",
                                                          "violin",
                                                          "compass"};

// A small linear congruential generator: the same pages for the same seed on
// every machine.
class Lcg {
 public:
  // The arithmetic wraps modulo 2^32. The multiplier is odd, so different seeds give different
  // first states; seed 0 starts at 1.
  explicit Lcg(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  std::uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so the lowest eight are
    // dropped.
    return state_ >> 8;
  }

 private:
  std::uint32_t state_;
};

// page_bytes must be at least kMinGeneratedPageBytes, which GenerateCorpus checks; a value below
// the length of kTail would wrap text_end round to a huge number.
std::string Page(std::size_t i, std::size_t page_bytes, Lcg* random) {
  // The fixed text takes 95 bytes and each number at most 20 digits, so 135 bytes and the final
  // NUL fit. The smallest page leaves 192 - 20 = 172 bytes before the tail, so the head is never
  // cut.
  char head[160];
  std::snprintf(head, sizeof head,
                "<html><head><title>Generated page %zu</title></head>\n<body>\n"
                "<h1>Generated page %zu</h1>\n<p>generated ",
                i, i);
  constexpr std::string_view kTail = "</p>\n</body></html>\n";
  std::string page = head;
  const std::size_t text_end = page_bytes - kTail.size();
  std::size_t line = 0;
  while (page.size() < text_end) {
    page += kVocabulary[random->Next() % kVocabulary.size()];
    page += (++line % 12 == 0) ? '\n' : ' ';
  }
  // The loop may run past text_end by part of a word; cutting back here makes the size exact, if
  // need be in the middle of that word.
  page.resize(text_end);
  page += kTail;
  return page;
}

}  // namespace

std::string GeneratedPageName(std::size_t i) {
  char name[32];
  // Five digits are a minimum: 42 gives "gen00042.htm" and 123456 gives "gen123456.htm". Up to
  // 99999 the order by name is the order by number.
  std::snprintf(name, sizeof name, "gen%05zu.htm", i);
  return name;
}

bool GenerateCorpus(const std::string& dir, std::size_t count, std::size_t page_bytes,
                    std::uint32_t seed, std::string* error) {
  if (page_bytes < kMinGeneratedPageBytes) {
    *error = "pages must be at least " + std::to_string(kMinGeneratedPageBytes) + " bytes";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    *error = "cannot create " + dir + ": " + ec.message();
    return false;
  }
  Lcg random(seed);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string path = dir + "/" + GeneratedPageName(i);
    const std::string page = Page(i, page_bytes, &random);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(page.data(), static_cast<std::streamsize>(page.size()));
    // Closing writes out what is still buffered, so the test below also catches a disk that fills
    // up at the end, as well as a failed open. Pages written before a failure stay.
    out.close();
    if (!out) {
      *error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

}  // namespace vok::simulator
