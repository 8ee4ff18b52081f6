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

  // The first name stem + number + ".htm", counting up from the present
  // value, under which no file exists yet. Leaves the counter at the number
  // of the returned name.
  std::string GetPageFileName(const std::string& stem);

 private:
  std::int64_t value_ = 0;
};

}  // namespace vok::output
