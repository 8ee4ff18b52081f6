/*
 * Fits the Brotli library's streaming decoder to StreamDecoder. Each Step passes on the input at
 * hand and the room for output, then translates the library's counters and result into the base
 * class's terms. One library state, owned by the decoder, carries the stream from step to step. If
 * it could not be created, the constructor says nothing and Step fails with "out of memory".
 */
#include "net/brotli_decoder.h"

#include <brotli/decode.h>

#include "net/stream_decoder.h"
#include "platform/ascii.h"

namespace vok::net {
namespace {

// A reason for one of the library's error codes: a fault of the data says
// so and names the library's own word for it ("invalid data (padding 2)"),
// a refused allocation is "out of memory".
std::string ReasonOf(BrotliDecoderErrorCode code) {
  // The library's error codes are negative, so a range runs from its first name down to its last,
  // and the upper bound is tested with <=.
  if (code <= BROTLI_DECODER_ERROR_ALLOC_CONTEXT_MODES &&
      code >= BROTLI_DECODER_ERROR_ALLOC_BLOCK_TYPE_TREES)
    return "out of memory";
  std::string name;
  for (const char c : std::string_view(BrotliDecoderErrorString(code))) {
    if (c == '_') {
      // A leading underscore adds no blank, so "PADDING_2" and "_PADDING_2" both become "padding
      // 2".
      if (!name.empty()) name += ' ';
    } else {
      name += platform::AsciiLower(c);
    }
  }
  if (code <= BROTLI_DECODER_ERROR_FORMAT_EXUBERANT_NIBBLE &&
      code >= BROTLI_DECODER_ERROR_FORMAT_DISTANCE)
    return "invalid data (" + name + ")";
  return name.empty() ? "invalid data" : name;
}

class BrotliDecoder : public StreamDecoder {
 public:
  BrotliDecoder()
      : StreamDecoder("br", true), state_(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)) {}
  ~BrotliDecoder() override {
    if (state_ != nullptr) BrotliDecoderDestroyInstance(state_);
  }
  // A copy would hold the same raw state_, and both destructors would then free it.
  BrotliDecoder(const BrotliDecoder&) = delete;
  BrotliDecoder& operator=(const BrotliDecoder&) = delete;

 protected:
  StepResult Step(std::string_view* input, char* out, std::size_t size, std::size_t* made,
                  std::string* reason) override {
    if (state_ == nullptr) {
      *reason = "out of memory";
      return StepResult::kFailed;
    }
    std::size_t available_in = input->size();
    const auto* next_in = reinterpret_cast<const std::uint8_t*>(input->data());
    std::size_t available_out = size;
    auto* next_out = reinterpret_cast<std::uint8_t*>(out);
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        state_, &available_in, &next_in, &available_out, &next_out, nullptr);
    // available_in now counts the bytes left unread: with 10 given and 4 left, 6 are dropped from
    // *input. Bytes after the end of the stream thus stay there for the caller.
    input->remove_prefix(input->size() - available_in);
    *made = size - available_out;
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        return StepResult::kEnded;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        return StepResult::kMore;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // it has taken all it was given
        return StepResult::kNeedsInput;
      case BROTLI_DECODER_RESULT_ERROR:
        break;
    }
    *reason = ReasonOf(BrotliDecoderGetErrorCode(state_));
    return StepResult::kFailed;
  }

 private:
  BrotliDecoderState* state_;
};

}  // namespace

std::unique_ptr<ContentDecoder> MakeBrotliDecoder() { return std::make_unique<BrotliDecoder>(); }

}  // namespace vok::net
