#pragma once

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

// A file held open to append to, for a writer that appends many times in a
// row. Each Write is handed to the system at once (one write where the system
// allows it), so whatever was written is in the file even if the program
// ends without closing it. Not copyable; closes the file when destroyed.
class AppendingFile {
 public:
  AppendingFile() = default;
  ~AppendingFile() { Close(); }
  AppendingFile(const AppendingFile&) = delete;
  AppendingFile& operator=(const AppendingFile&) = delete;

  // Opens the file at path to append, creating it if needed; false when it
  // cannot be opened. A file already open is closed first.
  bool Open(const std::string& path);
  bool is_open() const;
  // Appends bytes; a failing write is not reported.
  void Write(std::string_view bytes);
  void Close();

 private:
#if defined(_WIN32)
  void* stream_ = nullptr;  // a std::FILE*
#else
  int fd_ = -1;
#endif
};

}  // namespace vok::platform
