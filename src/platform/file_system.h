#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vok::platform {

// The error of a name that is refused because what stands under it is not
// a plain file: a symbolic link (dangling or not), a pipe, a device. Not a
// number of the system's; FileErrorText gives its text.
inline constexpr int kNotARegularFile = -1;

// The text of an error number of this file layer: the system's own text,
// or "Not a regular file" for kNotARegularFile.
std::string FileErrorText(int error);

// Makes a write past the process's file size limit (ulimit -f) fail with
// EFBIG, as a full disk fails it, instead of ending the process with
// SIGXFSZ before the write returns: the writer can then cut a torn line
// back and report the failure. Both programs call it first thing in main.
void IgnoreFileSizeSignal();

// True when anything stands under path: a file, a directory, a symbolic
// link even when it points nowhere. A path whose state cannot be read, or
// one holding a NUL byte (which no system name can), counts as free: a file
// then cannot be created there either.
bool PathExists(const std::string& path);

// Gives the file at from the name to, which must be free: a name taken by
// anything (a file made there by another program meanwhile) is never
// replaced, and the move fails with EEXIST. Returns 0 or the error.
int RenameToFreeName(const std::string& from, const std::string& to);

// Appends bytes to the file at path as OutputFile's append mode does, in
// one write where the system allows it; the file is closed again before
// this returns. Returns false only when the file could not be opened; a
// failing write or close is not reported (and a failing write leaves
// nothing of bytes behind).
bool AppendToFile(const std::string& path, std::string_view bytes);

// Reads the start of the file at path, at most max_bytes of it, into
// *bytes. The name may be a symbolic link (a configuration file kept with
// the user's other settings often is); what it leads to must be a plain
// file. A pipe is refused without waiting for a writer, and a device or
// socket the same way, with kNotARegularFile; a directory with EISDIR.
// Returns 0 or the error.
int ReadPlainFile(const std::string& path, std::size_t max_bytes, std::string* bytes);

// Makes bytes the whole content of the file at path, creating it if needed.
// Links are followed as ReadPlainFile follows them, and anything but a plain
// file at the end of them is refused before a byte is written: a pipe
// without waiting for a reader, a device such as /dev/full, with
// kNotARegularFile; a directory with EISDIR. Returns 0 or the error of the
// open, the write or the close.
int ReplacePlainFile(const std::string& path, std::string_view bytes);

// A file a writer hands bytes to many times in a row: the index a run
// appends to, a page file as it is received. Each Write goes to the system at
// once (one write call where the system allows it), so whatever was written
// is in the file even if the program ends without closing it. Errors are the
// system's error numbers or kNotARegularFile, 0 for none. A path holding a
// NUL byte is refused with EINVAL. Closes the file when destroyed.
class OutputFile {
 public:
  enum class Mode {
    // A plain file, created if needed, every write at the end. A symbolic
    // link or anything else that is not a plain file is refused, and a pipe
    // is refused without waiting for a reader. Every Write is whole or
    // absent: bytes the system took of a write that then failed (a full
    // disk, a file size limit) are cut off the file again, so a line is
    // never torn.
    kAppend,
    // A new file: a name already taken by anything, a dangling link
    // included, fails with EEXIST. A Write the system takes only in part
    // leaves that part.
    kCreateNew,
  };

  OutputFile() = default;
  ~OutputFile() { Close(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens the file at path; a file already open is closed first.
  int Open(const std::string& path, Mode mode);
  bool is_open() const;
  // Writes first and then second, e.g. a line and its CR LF. When written is
  // given, it tells how many bytes are in the file after the call, also on
  // an error.
  int Write(std::string_view first, std::string_view second = {}, std::size_t* written = nullptr);
  // Cuts the last bytes written off the end of the file again, e.g. the
  // part of a line the system took before a write failed.
  int CutBack(std::size_t bytes);
  // Closes the file; the error is that of the close itself.
  int Close();

 private:
  int WriteAll(std::string_view first, std::string_view second, std::size_t* written);

  Mode mode_ = Mode::kAppend;
#if defined(_WIN32)
  void* stream_ = nullptr;  // a std::FILE*
#else
  int fd_ = -1;
#endif
};

}  // namespace vok::platform
