#include "run/stored_page.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/file_system.h"

namespace vok::run {
namespace {

void SetFileError(int number, platform::ErrorRecord* error) {
  error->Set(platform::FileErrorText(number), number);
}

}  // namespace

bool RewriteStoredPage(const std::string& file_name, std::size_t max_bytes,
                       const PageTransform& transform, platform::ErrorRecord* error) {
  std::string page;
  // One byte more than the bound tells a page that is too large.
  if (const int failure = platform::ReadPlainFile(file_name, max_bytes + 1, &page); failure != 0) {
    SetFileError(failure, error);
    return false;
  }
  std::string rewritten;
  if (page.size() > max_bytes || !transform(page, &rewritten) || rewritten == page) return true;

  const std::string new_name = file_name + ".new";
  platform::OutputFile file;
  int failure = file.Open(new_name, platform::OutputFile::Mode::kCreateNew);
  if (failure == 0) failure = file.Write(rewritten);
  if (const int closed = file.Close(); failure == 0) failure = closed;
  std::error_code renamed;
  if (failure == 0) {
    std::filesystem::rename(new_name, file_name, renamed);
    if (!renamed) return true;
    failure = renamed.value();
  }
  SetFileError(failure, error);
  std::error_code ignored;
  // A name taken by something else is not removed: only the file made here.
  if (failure != EEXIST) std::filesystem::remove(new_name, ignored);
  return false;
}

}  // namespace vok::run
