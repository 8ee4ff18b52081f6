#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>
#include <string>

namespace vok::testing {

// Sets one environment variable, or unsets it for std::nullopt, for the life
// of the object; the old value comes back at the end.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name).toStdString();
    Put(value);
  }
  ~ScopedEnv() { Put(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Put(const std::optional<std::string>& value) {
    if (value) {
      qputenv(name_, QByteArray::fromStdString(*value));
    } else {
      qunsetenv(name_);
    }
  }
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace vok::testing
