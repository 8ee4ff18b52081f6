#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "net/web_address.h"
#include "offline/link_rewriter.h"

namespace vok::offline {

// A page's context with the run's resolver and a table of stored pages.
inline LinkContext ContextFor(std::string final_address,
                              const std::map<std::string, std::string>* stored = nullptr) {
  LinkContext context;
  context.final_address = std::move(final_address);
  context.resolve = [](std::string_view base, std::string_view reference) {
    return net::ResolveReference(base, reference);
  };
  if (stored != nullptr) {
    context.local_file = [stored](std::string_view address) -> std::optional<std::string> {
      const auto found = stored->find(std::string(address));
      if (found == stored->end()) return std::nullopt;
      return found->second;
    };
  }
  return context;
}

}  // namespace vok::offline
