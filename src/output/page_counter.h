#pragma once

#include <cstdint>
#include <string>

namespace vok::output {

// The number that names page files. It starts at 0 when the program starts
// and is never reset by a run, so page numbers continue from run to run.
// 64 bits wide: a long-running program cannot overflow it.
class PageCounter {
 public:
  std::int64_t value() const { return value_; }
  void Increment() { ++value_; }
  void Reset() { value_ = 0; }

  // The first name stem + number + "." + extension, counting up from the
  // present value, whose number is free: nothing exists under stem + number
  // + "." with any ending (prefix3.htm, prefix3.pdf, prefix3.tar.gz), so a
  // page of any type and a run after a restart number on from the last.
  // Leaves the counter at the number of the returned name.
  std::string GetPageFileName(const std::string& stem, const std::string& extension = "htm");

 private:
  std::int64_t value_ = 0;
};

}  // namespace vok::output
