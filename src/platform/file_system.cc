#include "platform/file_system.h"

#if defined(_WIN32)
#include <cstdio>
#include <filesystem>
#include <system_error>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace vok::platform {

#if defined(_WIN32)

bool PathExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path(path), error);
}

bool AppendToFile(const std::string& path, std::string_view bytes) {
  std::FILE* out = std::fopen(path.c_str(), "ab");
  if (out == nullptr) return false;
  std::setvbuf(out, nullptr, _IONBF, 0);
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  return true;
}

#else

// Straight to the system: a run calls both for every link, and a stream or
// a path object around one call only adds allocations and, for a stream
// opened to append, a seek to the end that O_APPEND makes needless.

bool PathExists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

bool AppendToFile(const std::string& path, std::string_view bytes) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

#endif

}  // namespace vok::platform
