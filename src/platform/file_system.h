#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vok::platform {

// True when anything exists under path (a file, a directory, the target of
// a link). A path whose existence cannot be tested counts as free.
bool PathExists(const std::string& path);

// Appends bytes to the file at path, creating it if needed, in one write
// where the system allows it; the file is closed again before this returns.
// Returns false only when the file could not be opened; a failing write or
// close is not reported.
bool AppendToFile(const std::string& path, std::string_view bytes);

// A file a writer hands bytes to many times in a row: the index a run
// appends to, a page file as it is received. Each Write goes to the system at
// once (one write call where the system allows it), so whatever was written
// is in the file even if the program ends without closing it. Errors are the
// system's error numbers, 0 for none. Closes the file when destroyed.
class OutputFile {
 public:
  enum class Mode {
    kAppend,  // created if needed, every write at the end
    kCreate,  // created, or emptied if it exists
  };

  OutputFile() = default;
  ~OutputFile() { Close(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens the file at path; a file already open is closed first.
  int Open(const std::string& path, Mode mode);
  bool is_open() const;
  // Writes first and then second, e.g. a line and its CR LF. When written is
  // given, it tells how many bytes went into the file, also on an error.
  int Write(std::string_view first, std::string_view second = {},
            std::size_t* written = nullptr);
  // Closes the file; the error is that of the close itself.
  int Close();

 private:
#if defined(_WIN32)
  void* stream_ = nullptr;  // a std::FILE*
#else
  int fd_ = -1;
#endif
};

}  // namespace vok::platform
