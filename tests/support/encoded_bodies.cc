/*
 * Makes compressed bodies in memory, in one call to the encoder per body. The three zlib formats
 * share Deflated and differ just in the window bits they pass; Encoded walks a Content-Encoding
 * list and feeds the output of one coding to the next. An encoder that fails ends the test
 * program, so no caller has to check for an error.
 */
#include "support/encoded_bodies.h"

#include <brotli/encode.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/ascii.h"

namespace vok::testing {
namespace {

// window_bits as deflateInit2 takes it: 15 for zlib, 16 + 15 for gzip, -15
// for raw deflate.
std::string Deflated(std::string_view bytes, int window_bits) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, window_bits, 9, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    std::abort();
  // deflateBound gives the largest size the output can have with these settings, so a single
  // deflate call with Z_FINISH reaches the end of the stream and no loop is needed.
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) std::abort();
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace

std::string Gzip(std::string_view bytes) { return Deflated(bytes, 16 + MAX_WBITS); }
std::string ZlibDeflate(std::string_view bytes) { return Deflated(bytes, MAX_WBITS); }
std::string RawDeflate(std::string_view bytes) { return Deflated(bytes, -MAX_WBITS); }

std::string Brotli(std::string_view bytes) {
  std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  if (size == 0) size = 64;
  std::string out(size, '\0');
  // size goes in as the room in out and comes back as the number of bytes written, which the
  // resize below relies on.
  if (!BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    std::abort();
  out.resize(size);
  return out;
}

std::string Encoded(std::string_view content_encoding, std::string bytes) {
  for (;;) {
    const std::size_t comma = content_encoding.find(',');
    std::string coding;
    // Without a comma, find gives npos and substr takes the whole rest. For "GZIP, br" the first
    // pass reads "gzip", and the second reads " br" and drops its blank.
    for (const char c : content_encoding.substr(0, comma)) {
      if (c != ' ' && c != '\t') coding += platform::AsciiLower(c);
    }
    if (coding == "gzip" || coding == "x-gzip") {
      bytes = Gzip(bytes);
    } else if (coding == "deflate") {
      bytes = ZlibDeflate(bytes);
    } else if (coding == "br") {
      bytes = Brotli(bytes);
    } else if (!coding.empty() && coding != "identity") {
      std::fprintf(stderr, "Encoded: no encoder for \"%s\"\n", coding.c_str());
      std::abort();
    }
    if (comma == std::string_view::npos) return bytes;
    content_encoding.remove_prefix(comma + 1);
  }
}

}  // namespace vok::testing
