#include "output/page_counter.h"

#include "platform/file_system.h"

namespace vok::output {

// A name counts as taken when anything exists under it: a file, a
// directory, a link even when it points nowhere (the page file is created
// new, never through a link). A name whose existence cannot be tested counts
// as free; creating the page file then fails and the number is tried again
// for the next link.
std::string PageCounter::GetPageFileName(const std::string& stem) {
  for (;;) {
    std::string name = stem + std::to_string(value_) + ".htm";
    if (!platform::PathExists(name)) return name;
    ++value_;
  }
}

}  // namespace vok::output
