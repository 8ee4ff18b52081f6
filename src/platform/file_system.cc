#include "platform/file_system.h"

#include <algorithm>
#include <cerrno>

#if defined(_WIN32)
#include <cstdio>
#include <filesystem>
#include <system_error>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#endif

namespace vok::platform {

#if defined(_WIN32)

bool PathExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path(path), error);
}

int OutputFile::Open(const std::string& path, Mode mode) {
  Close();
  errno = 0;
  std::FILE* out = std::fopen(path.c_str(), mode == Mode::kAppend ? "ab" : "wb");
  if (out == nullptr) return errno != 0 ? errno : EIO;
  std::setvbuf(out, nullptr, _IONBF, 0);
  stream_ = out;
  return 0;
}

bool OutputFile::is_open() const { return stream_ != nullptr; }

int OutputFile::Write(std::string_view first, std::string_view second, std::size_t* written) {
  std::size_t done = 0;
  if (written != nullptr) *written = 0;
  auto* out = static_cast<std::FILE*>(stream_);
  if (out == nullptr) return EBADF;
  errno = 0;
  for (const std::string_view part : {first, second}) {
    const std::size_t n = std::fwrite(part.data(), 1, part.size(), out);
    done += n;
    if (written != nullptr) *written = done;
    if (n != part.size()) return errno != 0 ? errno : EIO;
  }
  return 0;
}

int OutputFile::Close() {
  auto* out = static_cast<std::FILE*>(stream_);
  stream_ = nullptr;
  if (out == nullptr) return 0;
  errno = 0;
  if (std::fclose(out) != 0) return errno != 0 ? errno : EIO;
  return 0;
}

#else

// Straight to the system: a run calls these for every link, and a stream or
// a path object around one call only adds allocations, a buffer to flush
// and, for a stream opened to append, a seek to the end that O_APPEND makes
// needless.

bool PathExists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

int OutputFile::Open(const std::string& path, Mode mode) {
  Close();
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == Mode::kAppend ? O_APPEND : O_TRUNC);
  do {
    fd_ = ::open(path.c_str(), flags, 0666);
  } while (fd_ < 0 && errno == EINTR);
  return fd_ >= 0 ? 0 : errno;
}

bool OutputFile::is_open() const { return fd_ >= 0; }

int OutputFile::Write(std::string_view first, std::string_view second, std::size_t* written) {
  if (written != nullptr) *written = 0;
  if (fd_ < 0) return EBADF;
  iovec parts[2] = {{const_cast<char*>(first.data()), first.size()},
                    {const_cast<char*>(second.data()), second.size()}};
  iovec* next = parts;
  int count = 2;
  for (;;) {
    // Parts already written, or empty, need no call.
    while (count > 0 && next->iov_len == 0) {
      ++next;
      --count;
    }
    if (count == 0) return 0;
    const ssize_t n = ::writev(fd_, next, count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    // A short write (a file size limit, a full disk) goes on from where it
    // stopped; the next call reports why it stopped.
    auto done = static_cast<std::size_t>(n);
    if (written != nullptr) *written += done;
    while (done > 0) {
      const std::size_t step = std::min(done, next->iov_len);
      next->iov_base = static_cast<char*>(next->iov_base) + step;
      next->iov_len -= step;
      done -= step;
      if (next->iov_len == 0) {
        ++next;
        --count;
      }
    }
  }
}

int OutputFile::Close() {
  if (fd_ < 0) return 0;
  const int fd = fd_;
  fd_ = -1;
  // A close interrupted by a signal has still closed the descriptor.
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

#endif

bool AppendToFile(const std::string& path, std::string_view bytes) {
  OutputFile file;
  if (file.Open(path, OutputFile::Mode::kAppend) != 0) return false;
  file.Write(bytes);
  return true;
}

}  // namespace vok::platform
