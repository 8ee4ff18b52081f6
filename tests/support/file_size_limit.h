#pragma once

#include <sys/resource.h>

#include <csignal>

namespace vok::testing {

// While it lives, no file this process writes may grow beyond bytes: a
// write that would is cut short there and the next one fails with EFBIG, as
// on a disk that has just filled up. The signal the system sends for such a
// write is ignored meanwhile. The process's own limit and signal action
// come back at the end.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    const rlimit limit{bytes, saved_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    saved_signal_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, saved_signal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*saved_signal_)(int) = SIG_DFL;
};

}  // namespace vok::testing
