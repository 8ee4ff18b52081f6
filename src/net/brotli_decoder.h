#pragma once

#include <memory>

#include "net/content_decoder.h"

namespace vok::net {

// The br coding (RFC 7932). Bytes after the stream's end are dropped.
std::unique_ptr<ContentDecoder> MakeBrotliDecoder();

}  // namespace vok::net
