#include "output/page_counter.h"

#include <charconv>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unordered_set>

#include "platform/file_system.h"

namespace vok::output {
namespace {

// The numbers that names in the stem's directory take: those of every
// name that is the stem's last part, a number in decimal (no sign, no
// leading zero) and a dot, whatever follows. A directory that cannot be
// read gives none; the name itself is tested still.
std::unordered_set<std::int64_t> TakenNumbers(const std::string& stem) {
  std::unordered_set<std::int64_t> taken;
  const std::filesystem::path path(stem);
  const std::string base = path.filename().string();
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code error;
  std::filesystem::directory_iterator entries(dir, error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::string name = entries->path().filename().string();
    if (name.size() <= base.size() || name.compare(0, base.size(), base) != 0) continue;
    const std::string_view rest = std::string_view(name).substr(base.size());
    std::int64_t number = 0;
    const auto [stop, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    if (ec != std::errc() || stop == rest.data() || number < 0) continue;
    const std::size_t digits = static_cast<std::size_t>(stop - rest.data());
    if (digits > 1 && rest.front() == '0') continue;
    if (digits < rest.size() && rest[digits] == '.') taken.insert(number);
  }
  return taken;
}

}  // namespace

void PageCounter::Increment() {
  taken_.insert(value_);
  ++value_;
}

void PageCounter::ForgetListing() {
  listed_stem_.reset();
  taken_.clear();
}

// A name counts as taken when anything exists under it: a file, a
// directory, a link even when it points nowhere (the page file is created
// new, never through a link). A name whose existence cannot be tested counts
// as free; creating the page file then fails and the number is tried again
// for the next link.
std::string PageCounter::GetPageFileName(const std::string& stem, const std::string& extension) {
  if (listed_stem_ != stem) {
    taken_ = TakenNumbers(stem);
    listed_stem_ = stem;
  }
  for (;;) {
    std::string name = stem + std::to_string(value_) + "." + extension;
    if (!taken_.contains(value_) && !platform::PathExists(name)) return name;
    ++value_;
  }
}

}  // namespace vok::output
