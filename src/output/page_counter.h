#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

namespace vok::output {

// The number that names page files. It starts at 0 when the program starts
// and is never reset by a run, so page numbers continue from run to run.
// 64 bits wide: a long-running program cannot overflow it.
class PageCounter {
 public:
  std::int64_t value() const { return value_; }
  // Counts the present number as used: it is taken for the rest of the run.
  void Increment();
  void Reset() { value_ = 0; }

  // Forgets the numbers taken in the output directory, so that the next
  // GetPageFileName reads the directory afresh. A run calls it at its start:
  // files that appeared between runs are seen, and the directory is read once
  // per run rather than once per page.
  void ForgetListing();

  // The first name stem + number + "." + extension, counting up from the
  // present value, whose number is free: nothing existed under stem + number
  // + "." with any ending (prefix3.htm, prefix3.pdf, prefix3.tar.gz) when the
  // directory was read, the number was not counted since, and nothing exists
  // under the name itself now; so a page of any type and a run after a
  // restart number on from the last. Reads the directory on the first call
  // after ForgetListing or for another stem. Leaves the counter at the number
  // of the returned name.
  std::string GetPageFileName(const std::string& stem, const std::string& extension = "htm");

 private:
  std::int64_t value_ = 0;
  // The stem whose directory `taken_` was read for; none when forgotten.
  std::optional<std::string> listed_stem_;
  std::unordered_set<std::int64_t> taken_;
};

}  // namespace vok::output
