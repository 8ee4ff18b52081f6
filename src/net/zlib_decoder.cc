#include "net/zlib_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "net/stream_decoder.h"

namespace vok::net {
namespace {

bool IsZlibHeader(unsigned char cmf, unsigned char flg) {
  return (cmf & 0x0f) == 8 && (cmf >> 4) <= 7 && (cmf * 256 + flg) % 31 == 0;
}

class ZlibDecoder : public StreamDecoder {
 public:
  explicit ZlibDecoder(bool gzip) : StreamDecoder(gzip ? "gzip" : "deflate", true), gzip_(gzip) {}
  ~ZlibDecoder() override {
    if (initialized_) inflateEnd(&stream_);
  }
  ZlibDecoder(const ZlibDecoder&) = delete;
  ZlibDecoder& operator=(const ZlibDecoder&) = delete;

 protected:
  StepResult Step(std::string_view* input, char* out, std::size_t size, std::size_t* made,
                  std::string* reason) override {
    if (!initialized_) {
      if (!Start(*input, reason)) return StepResult::kFailed;
      if (!initialized_) return StepResult::kNeedsInput;
    }
    const auto offered = static_cast<uInt>(std::min<std::size_t>(input->size(), UINT_MAX));
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input->data()));
    stream_.avail_in = offered;
    stream_.next_out = reinterpret_cast<Bytef*>(out);
    stream_.avail_out = static_cast<uInt>(std::min<std::size_t>(size, UINT_MAX));
    const uInt room = stream_.avail_out;
    const int result = inflate(&stream_, Z_NO_FLUSH);
    input->remove_prefix(offered - stream_.avail_in);
    *made = room - stream_.avail_out;
    switch (result) {
      case Z_STREAM_END:
        return StepResult::kEnded;
      case Z_OK:
        // zlib returns with room to spare only when it has taken all it was
        // offered.
        return stream_.avail_out > 0 && input->empty() ? StepResult::kNeedsInput
                                                       : StepResult::kMore;
      case Z_BUF_ERROR:  // nothing more without more input
        return StepResult::kNeedsInput;
      case Z_NEED_DICT:
        *reason = "it needs a preset dictionary";
        return StepResult::kFailed;
      case Z_MEM_ERROR:
        *reason = "out of memory";
        return StepResult::kFailed;
      default:
        *reason = stream_.msg != nullptr ? stream_.msg : "invalid data";
        return StepResult::kFailed;
    }
  }

  // A gzip member may follow another; a lone first byte of its magic number
  // waits for the second.
  Next NextStream(std::string_view input) override {
    if (!gzip_ || input[0] != '\x1f') return Next::kDrop;
    if (input.size() < 2) return Next::kUndecided;
    if (input[1] != '\x8b') return Next::kDrop;
    inflateReset(&stream_);
    return Next::kBegins;
  }

 private:
  // Sets zlib up for the stream's wrapping. A deflate stream needs its
  // first two bytes to tell zlib's header from raw data; until they are in,
  // does nothing.
  bool Start(std::string_view input, std::string* reason) {
    int window_bits = 16 + MAX_WBITS;  // a gzip header and trailer
    if (!gzip_) {
      if (input.size() < 2) return true;
      window_bits =
          IsZlibHeader(static_cast<unsigned char>(input[0]), static_cast<unsigned char>(input[1]))
              ? MAX_WBITS
              : -MAX_WBITS;
    }
    if (inflateInit2(&stream_, window_bits) != Z_OK) {
      *reason = "out of memory";
      return false;
    }
    initialized_ = true;
    return true;
  }

  const bool gzip_;
  z_stream stream_{};
  bool initialized_ = false;
};

}  // namespace

std::unique_ptr<ContentDecoder> MakeGzipDecoder() { return std::make_unique<ZlibDecoder>(true); }

std::unique_ptr<ContentDecoder> MakeDeflateDecoder() {
  return std::make_unique<ZlibDecoder>(false);
}

}  // namespace vok::net
