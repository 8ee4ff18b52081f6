#include "services/service_format.h"

#include <array>
#include <utility>

namespace vok::services {
namespace {

constexpr std::array<std::pair<ServiceFormat, std::string_view>, 4> kNames = {{
    {ServiceFormat::kHtml, "html"},
    {ServiceFormat::kRss, "rss"},
    {ServiceFormat::kAtom, "atom"},
    {ServiceFormat::kJson, "json"},
}};

}  // namespace

std::optional<ServiceFormat> ParseServiceFormat(std::string_view text) {
  for (const auto& [format, name] : kNames) {
    if (name == text) return format;
  }
  return std::nullopt;
}

std::string_view ServiceFormatName(ServiceFormat format) {
  for (const auto& [known, name] : kNames) {
    if (known == format) return name;
  }
  return {};
}

}  // namespace vok::services
