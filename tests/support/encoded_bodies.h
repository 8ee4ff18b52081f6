#pragma once

// Bodies in the content codings a server may apply, made with the real
// encoders (zlib and brotli), for the tests of the decoders and of pages
// served compressed.

#include <string>
#include <string_view>

namespace vok::testing {

// One gzip member.
std::string Gzip(std::string_view bytes);
// A zlib stream, the deflate coding as the standard has it.
std::string ZlibDeflate(std::string_view bytes);
// A raw deflate stream, the deflate coding as some servers send it.
std::string RawDeflate(std::string_view bytes);
std::string Brotli(std::string_view bytes);

// bytes with every coding of a Content-Encoding list applied in its order
// ("gzip, br": gzip first); deflate is ZlibDeflate, identity and empty
// elements change nothing. Aborts the test program on a name it does not
// know.
std::string Encoded(std::string_view content_encoding, std::string bytes);

}  // namespace vok::testing
