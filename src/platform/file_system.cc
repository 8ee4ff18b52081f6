#include "platform/file_system.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>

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
namespace {

// A NUL byte ends a name for the system, so the file it would reach is
// another one: a name holding one cannot be created or tested.
bool HoldsNul(const std::string& path) { return path.find('\0') != std::string::npos; }

}  // namespace

void IgnoreFileSizeSignal() {
#if defined(SIGXFSZ)
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

std::string FileErrorText(int error) {
  if (error == kNotARegularFile) return "Not a regular file";
  return std::strerror(error);
}

#if defined(_WIN32)

int RenameToFreeName(const std::string& from, const std::string& to) {
  if (HoldsNul(from) || HoldsNul(to)) return EINVAL;
  // MoveFile never replaces what stands under the new name.
  return ::MoveFileA(from.c_str(), to.c_str()) ? 0 : (PathExists(to) ? EEXIST : EIO);
}

bool PathExists(const std::string& path) {
  if (HoldsNul(path)) return false;
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// What follows the links of path: 0 when nothing is there or a plain file
// is, else the error of a name that is refused.
int PlainOrAbsent(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) return 0;
  if (std::filesystem::is_directory(status)) return EISDIR;
  return std::filesystem::is_regular_file(status) ? 0 : kNotARegularFile;
}

int ReadPlainFile(const std::string& path, std::size_t max_bytes, std::string* bytes) {
  bytes->clear();
  if (HoldsNul(path)) return EINVAL;
  if (const int refused = PlainOrAbsent(path); refused != 0) return refused;
  errno = 0;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return errno != 0 ? errno : EIO;
  char chunk[65536];
  while (bytes->size() < max_bytes) {
    const std::size_t n =
        std::fread(chunk, 1, std::min(sizeof chunk, max_bytes - bytes->size()), in);
    bytes->append(chunk, n);
    if (n == 0) break;
  }
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  return failed ? EIO : 0;
}

int ReplacePlainFile(const std::string& path, std::string_view bytes) {
  if (HoldsNul(path)) return EINVAL;
  if (const int refused = PlainOrAbsent(path); refused != 0) return refused;
  errno = 0;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return errno != 0 ? errno : EIO;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  const bool closed = std::fclose(out) == 0;
  return written && closed ? 0 : EIO;
}

int OutputFile::Open(const std::string& path, Mode mode) {
  Close();
  mode_ = mode;
  if (HoldsNul(path)) return EINVAL;
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  if (std::filesystem::exists(status)) {
    if (mode == Mode::kCreateNew) return EEXIST;
    if (std::filesystem::is_directory(status)) return EISDIR;
    if (!std::filesystem::is_regular_file(status)) return kNotARegularFile;
  }
  errno = 0;
  std::FILE* out = std::fopen(path.c_str(), mode == Mode::kAppend ? "ab" : "wbx");
  if (out == nullptr) return errno != 0 ? errno : EIO;
  std::setvbuf(out, nullptr, _IONBF, 0);
  stream_ = out;
  return 0;
}

bool OutputFile::is_open() const { return stream_ != nullptr; }

int OutputFile::WriteAll(std::string_view first, std::string_view second, std::size_t* written) {
  auto* out = static_cast<std::FILE*>(stream_);
  if (out == nullptr) return EBADF;
  errno = 0;
  for (const std::string_view part : {first, second}) {
    const std::size_t n = std::fwrite(part.data(), 1, part.size(), out);
    *written += n;
    if (n != part.size()) return errno != 0 ? errno : EIO;
  }
  return 0;
}

int OutputFile::CutBack(std::size_t bytes) {
  auto* out = static_cast<std::FILE*>(stream_);
  if (out == nullptr) return EBADF;
  if (bytes == 0) return 0;
  errno = 0;
  const long long end = _ftelli64(out);
  if (end < 0 || static_cast<unsigned long long>(end) < bytes) return errno != 0 ? errno : EIO;
  const long long size = end - static_cast<long long>(bytes);
  if (const int failure = _chsize_s(_fileno(out), size); failure != 0) return failure;
  return _fseeki64(out, size, SEEK_SET) == 0 ? 0 : EIO;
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

int RenameToFreeName(const std::string& from, const std::string& to) {
  if (HoldsNul(from) || HoldsNul(to)) return EINVAL;
  // A second name for the file, made only where none stands, then the
  // first one taken away: a name taken meanwhile is never replaced.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return 0;
  }
  const int error = errno;
  // A file system without hard links: a rename after a look, which leaves
  // only the moment between the two.
  if (error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EXDEV) {
    if (PathExists(to)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }
  return error;
}

// Straight to the system: a run calls these for every link, and a stream or
// a path object around one call only adds allocations, a buffer to flush
// and, for a stream opened to append, a seek to the end that O_APPEND makes
// needless.

bool PathExists(const std::string& path) {
  if (HoldsNul(path)) return false;
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// Opens path with flags (O_NONBLOCK among them, so that a pipe does not
// hold the open up) and keeps the descriptor only when a plain file stands
// behind it. Returns the descriptor, or -1 with the error in *error.
int OpenPlain(const std::string& path, int flags, int* error) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  struct stat info;
  if (fd < 0) {
    *error = errno;
    // A pipe without a reader refuses a writer with ENXIO.
    if (*error == ENXIO && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
      *error = kNotARegularFile;
    return -1;
  }
  if (::fstat(fd, &info) != 0) {
    *error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    *error = S_ISDIR(info.st_mode) ? EISDIR : kNotARegularFile;
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

int ReadPlainFile(const std::string& path, std::size_t max_bytes, std::string* bytes) {
  bytes->clear();
  if (HoldsNul(path)) return EINVAL;
  int error = 0;
  const int fd = OpenPlain(path, O_RDONLY, &error);
  if (fd < 0) return error;
  char chunk[65536];
  while (bytes->size() < max_bytes) {
    const ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, max_bytes - bytes->size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    bytes->append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return error;
}

int ReplacePlainFile(const std::string& path, std::string_view bytes) {
  if (HoldsNul(path)) return EINVAL;
  int error = 0;
  // Emptied only once it is known to be a plain file: O_TRUNC would act
  // before the check.
  const int fd = OpenPlain(path, O_WRONLY | O_CREAT, &error);
  if (fd < 0) return error;
  int result = 0;
  do {
    result = ::ftruncate(fd, 0);
  } while (result != 0 && errno == EINTR);
  if (result != 0) error = errno;
  while (error == 0 && !bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n == 0) error = EIO;
    if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0 && errno != EINTR && error == 0) error = errno;
  return error;
}

// The output directory may be shared: whoever can write into it must not
// be able to send a run's bytes elsewhere through a link, nor hold up the
// start of a run with a pipe. Names are therefore never followed: the last
// component of every path opened here must be a plain file, or (for a new
// page file) nothing at all.
int OutputFile::Open(const std::string& path, Mode mode) {
  Close();
  mode_ = mode;
  if (HoldsNul(path)) return EINVAL;
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
  // O_NONBLOCK lets the open of a pipe fail at once instead of waiting for
  // a reader; a plain file is not affected by it.
  flags |= mode == Mode::kAppend ? O_APPEND | O_NONBLOCK : O_EXCL;
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  struct stat info;
  if (fd < 0) {
    const int error = errno;
    // O_NOFOLLOW refuses a link with ELOOP, a pipe without a reader says
    // ENXIO: both are names taken by something other than a file.
    if ((error == ELOOP || error == ENXIO) && ::lstat(path.c_str(), &info) == 0 &&
        !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
      return kNotARegularFile;
    return error;
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return kNotARegularFile;
  }
  fd_ = fd;
  return 0;
}

bool OutputFile::is_open() const { return fd_ >= 0; }

int OutputFile::WriteAll(std::string_view first, std::string_view second, std::size_t* written) {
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
    *written += done;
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

int OutputFile::CutBack(std::size_t bytes) {
  if (fd_ < 0) return EBADF;
  if (bytes == 0) return 0;
  // After a write, appending or not, the descriptor stands just behind
  // the bytes it wrote.
  const off_t end = ::lseek(fd_, 0, SEEK_CUR);
  if (end < 0) return errno;
  if (static_cast<std::size_t>(end) < bytes) return EINVAL;
  const off_t size = end - static_cast<off_t>(bytes);
  int result = 0;
  do {
    result = ::ftruncate(fd_, size);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return errno;
  return ::lseek(fd_, size, SEEK_SET) < 0 ? errno : 0;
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

int OutputFile::Write(std::string_view first, std::string_view second, std::size_t* written) {
  std::size_t done = 0;
  const int failure = WriteAll(first, second, &done);
  // Appended lines are whole or absent; if the cut fails too, what the
  // system took stays and is counted.
  if (failure != 0 && mode_ == Mode::kAppend && CutBack(done) == 0) done = 0;
  if (written != nullptr) *written = done;
  return failure;
}

bool AppendToFile(const std::string& path, std::string_view bytes) {
  OutputFile file;
  if (file.Open(path, OutputFile::Mode::kAppend) != 0) return false;
  file.Write(bytes);
  return true;
}

}  // namespace vok::platform
