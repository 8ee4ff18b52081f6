#pragma once

namespace vok::platform {

// The ports of the web's two schemes, which an address means when it names
// none: http:// on 80, https:// on 443. The remote port a run is given
// (--port, the services file) starts at kHttpPort.
inline constexpr int kHttpPort = 80;
inline constexpr int kHttpsPort = 443;

}  // namespace vok::platform
