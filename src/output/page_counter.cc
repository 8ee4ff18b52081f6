#include "output/page_counter.h"

#include <filesystem>
#include <system_error>

namespace vok::output {

// A name counts as taken when anything exists under it, a file or a
// directory. A name whose existence cannot be tested counts as free; creating
// the page file then fails and the number is tried again for the next link.
std::string PageCounter::GetPageFileName(const std::string& stem) {
  for (;;) {
    std::string name = stem + std::to_string(value_) + ".htm";
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::path(name), error)) return name;
    ++value_;
  }
}

}  // namespace vok::output
