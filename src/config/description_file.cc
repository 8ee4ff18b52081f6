#include "config/description_file.h"

#include "platform/file_system.h"

namespace vok::config {

bool ReadDescriptionFile(const std::string& path, std::string* bytes, std::string* reason) {
  // One byte past the bound tells a file that is too large from one that
  // just fits.
  if (const int error = platform::ReadPlainFile(path, kMaxDescriptionBytes + 1, bytes);
      error != 0) {
    *reason = "cannot read the search description: " + platform::FileErrorText(error);
    return false;
  }
  if (bytes->size() > kMaxDescriptionBytes) {
    *reason = "larger than " + std::to_string(kMaxDescriptionBytes) +
              " bytes, which no search description is";
    bytes->clear();
    return false;
  }
  return true;
}

}  // namespace vok::config
