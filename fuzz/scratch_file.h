#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <string>

// A file of the system's temporary folder that a fuzzer writes again for
// every input: "/tmp/vok-fuzz-" + stem + a unique end, removed when the
// fuzzer exits.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& stem) : name_("/tmp/vok-fuzz-" + stem + "-XXXXXX") {
    const int fd = mkstemp(name_.data());
    if (fd >= 0) close(fd);
  }
  ~ScratchFile() { unlink(name_.c_str()); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& name() const { return name_; }

 private:
  std::string name_;
};
