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

bool AppendingFile::Open(const std::string& path) {
  Close();
  std::FILE* out = std::fopen(path.c_str(), "ab");
  if (out == nullptr) return false;
  std::setvbuf(out, nullptr, _IONBF, 0);
  stream_ = out;
  return true;
}

bool AppendingFile::is_open() const { return stream_ != nullptr; }

void AppendingFile::Write(std::string_view bytes) {
  if (stream_ != nullptr) std::fwrite(bytes.data(), 1, bytes.size(), static_cast<std::FILE*>(stream_));
}

void AppendingFile::Close() {
  if (stream_ != nullptr) std::fclose(static_cast<std::FILE*>(stream_));
  stream_ = nullptr;
}

#else

// Straight to the system: a run calls these for every link, and a stream or
// a path object around one call only adds allocations and, for a stream
// opened to append, a seek to the end that O_APPEND makes needless.

bool PathExists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

bool AppendingFile::Open(const std::string& path) {
  Close();
  do {
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  } while (fd_ < 0 && errno == EINTR);
  return fd_ >= 0;
}

bool AppendingFile::is_open() const { return fd_ >= 0; }

void AppendingFile::Write(std::string_view bytes) {
  if (fd_ < 0) return;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void AppendingFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

#endif

bool AppendToFile(const std::string& path, std::string_view bytes) {
  AppendingFile file;
  if (!file.Open(path)) return false;
  file.Write(bytes);
  return true;
}

}  // namespace vok::platform
