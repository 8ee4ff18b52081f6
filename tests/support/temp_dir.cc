/*
 * Reads and writes whole files in binary mode, so CR LF line ends are kept as they are.
 */
#include "temp_dir.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vok::testing {

// dir_ is declared before path_, so it is constructed when its path is read.
TempDir::TempDir() : path_(dir_.path().toStdString()) {}

std::string TempDir::File(const std::string& name) const { return path_ + "/" + name; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// True for a folder as well.
bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace vok::testing
