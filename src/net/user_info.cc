#include "net/user_info.h"

#include <cstddef>

#include "platform/ascii.h"

namespace vok::net {
namespace {

// Where the user-info of link begins and how long it is with its "@"; a
// length of 0 when there is none. Browsers read any run of slashes and
// backslashes after an http: or https: scheme as the start of the host
// part, so this does too.
struct UserInfoSpan {
  std::size_t begin = 0;
  std::size_t length = 0;
};

UserInfoSpan FindUserInfo(std::string_view link) {
  const std::size_t colon = link.find(':');
  if (colon == std::string_view::npos) return {};
  const std::string_view scheme = link.substr(0, colon);
  if (!platform::EqualsNoCase(scheme, "http") && !platform::EqualsNoCase(scheme, "https"))
    return {};
  std::size_t begin = colon + 1;
  while (begin < link.size() && (link[begin] == '/' || link[begin] == '\\')) ++begin;
  std::size_t end = link.find_first_of("/\\?#", begin);
  if (end == std::string_view::npos) end = link.size();
  const std::size_t at = link.substr(begin, end - begin).rfind('@');
  if (at == std::string_view::npos) return {};
  return {begin, at + 1};
}

}  // namespace

bool HasUserInfo(std::string_view link) { return FindUserInfo(link).length != 0; }

std::string RedactUserInfo(std::string_view link) {
  const UserInfoSpan span = FindUserInfo(link);
  std::string redacted(link);
  redacted.erase(span.begin, span.length);
  return redacted;
}

}  // namespace vok::net
