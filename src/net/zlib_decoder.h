#pragma once

#include <memory>

#include "net/content_decoder.h"

namespace vok::net {

// The gzip coding (RFC 1952): one member after another, as gzip itself
// reads them; bytes after a member that do not begin another are dropped,
// as browsers drop them.
std::unique_ptr<ContentDecoder> MakeGzipDecoder();

// The deflate coding: a zlib stream (RFC 1950) as the standard has it, or a
// raw deflate stream (RFC 1951) as some servers send it; the first two
// bytes tell them apart, since a zlib header is a multiple of 31 with
// method 8. Bytes after the stream's end are dropped.
std::unique_ptr<ContentDecoder> MakeDeflateDecoder();

}  // namespace vok::net
