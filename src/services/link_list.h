#pragma once

#include <string>
#include <vector>

namespace vok::services {

// The links found on one result page, in page order, exact bytes. Every
// entry begins with "http"; duplicates stay.
using LinkList = std::vector<std::string>;

}  // namespace vok::services
