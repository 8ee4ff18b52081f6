#pragma once

#include <cstdlib>

namespace vok::testing {

// Unsets the proxy variables that the programs read, before any test runs:
// nothing a test starts, in process or as a child, may go through the
// machine's proxy; a test that wants one sets up its own.
inline void ClearProxyEnvironment() {
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"})
    ::unsetenv(name);
}

}  // namespace vok::testing
