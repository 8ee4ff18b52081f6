#pragma once

#include <clocale>
#include <cstdlib>
#include <string>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vok::testing {

// The character classes of Turkish in ISO 8859-9, where the C library's
// tolower() turns "I" into a dotless i (0xFD), for the life of the object.
// A Qt application takes its locale from the user, so every reader of a
// protocol's letter case must hold under it. The locale is built for the
// test from the system's definitions (the locales package), so none needs
// to be installed; active() is false when it could not be built.
class ScopedTurkishCType {
 public:
  ScopedTurkishCType() {
    const std::string build =
        "localedef -i tr_TR -f ISO-8859-9 '" + dir_.File("tr_TR.ISO-8859-9") + "' >/dev/null 2>&1";
    [[maybe_unused]] const int status = std::system(build.c_str());
    saved_ = std::setlocale(LC_CTYPE, nullptr);
    active_ = std::setlocale(LC_CTYPE, "tr_TR.ISO-8859-9") != nullptr;
  }
  ~ScopedTurkishCType() { std::setlocale(LC_CTYPE, saved_.c_str()); }
  ScopedTurkishCType(const ScopedTurkishCType&) = delete;
  ScopedTurkishCType& operator=(const ScopedTurkishCType&) = delete;

  bool active() const { return active_; }

 private:
  TempDir dir_;
  ScopedEnv locale_path_{"LOCPATH", dir_.path()};
  std::string saved_;
  bool active_ = false;
};

}  // namespace vok::testing
