#pragma once

#include <QTemporaryDir>
#include <string>

namespace vok::testing {

// A fresh directory removed at the end of the test, with byte-exact file
// helpers.
class TempDir {
 public:
  TempDir();
  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string File(const std::string& name) const;

 private:
  QTemporaryDir dir_;
  std::string path_;
};

// The whole content of a file, or an empty text when it cannot be read.
std::string ReadFile(const std::string& path);
// Writes bytes to path, replacing it.
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

}  // namespace vok::testing
