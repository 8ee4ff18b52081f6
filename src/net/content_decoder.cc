#include "net/content_decoder.h"

#include <algorithm>
#include <vector>

#include "net/brotli_decoder.h"
#include "net/stream_decoder.h"
#include "net/zlib_decoder.h"
#include "platform/ascii.h"
#include "platform/field_text.h"

namespace vok::net {
namespace {

// The bytes as they are; they may stop anywhere.
class IdentityDecoder : public StreamDecoder {
 public:
  IdentityDecoder() : StreamDecoder("identity", false) {}

 protected:
  StepResult Step(std::string_view* input, char* out, std::size_t size, std::size_t* made,
                  std::string*) override {
    *made = std::min(size, input->size());
    input->copy(out, *made);
    input->remove_prefix(*made);
    return input->empty() ? StepResult::kNeedsInput : StepResult::kMore;
  }
};

// Two or more codings: first_ undoes the one applied last, rest_ the others.
// The bytes between them pass in steps of kStep, so that what stands
// between two codings never takes more than one step of memory, and a bomb
// inside an inner coding stops at the room of the outer call as well.
class CodingChain : public ContentDecoder {
 public:
  static constexpr std::size_t kStep = 64 * 1024;

  CodingChain(std::unique_ptr<ContentDecoder> first, std::unique_ptr<ContentDecoder> rest)
      : first_(std::move(first)), rest_(std::move(rest)) {}

  bool Decode(std::string_view input, std::size_t max_output, std::string* output,
              platform::ErrorRecord* error) override {
    if (!failure_.text.empty()) {
      *error = failure_;
      return false;
    }
    if (Pass(input, max_output, output, error)) return true;
    failure_ = *error;
    return false;
  }

  bool Finish(platform::ErrorRecord* error) override {
    if (!failure_.text.empty()) {
      *error = failure_;
      return false;
    }
    if (rest_->AtEnd()) return true;
    return first_->Finish(error) && rest_->Finish(error);
  }

  bool AtEnd() const override { return rest_->AtEnd(); }

 private:
  bool Pass(std::string_view input, std::size_t max_output, std::string* output,
            platform::ErrorRecord* error) {
    // What the inner decoder holds from the last call comes out first, and
    // only once it is all out is the outer one asked for more: the inner
    // one never holds more than a step.
    const std::size_t before = output->size();
    if (!rest_->Decode({}, max_output, output, error)) return false;
    std::size_t written = output->size() - before;
    std::string_view next = input;
    for (;;) {
      // Once the inner stream is over, nothing the outer one gives can add a
      // byte: it is not decoded further.
      if (rest_->AtEnd()) return true;
      const std::size_t room = max_output - written;
      // Without room, the outer decoder keeps the input for the next call.
      if (room == 0) return first_->Decode(next, 0, &between_, error);
      between_.clear();
      // What the outer decoder gave before a fault goes on inward, as a
      // single decoder keeps its output before a fault; a fault the inner
      // one finds in those bytes is the one reported.
      platform::ErrorRecord outer_error;
      const bool outer_ok = first_->Decode(next, kStep, &between_, &outer_error);
      next = {};
      const std::size_t at = output->size();
      if (!rest_->Decode(between_, room, output, error)) return false;
      written += output->size() - at;
      if (!outer_ok) {
        *error = outer_error;
        return false;
      }
      if (between_.size() < kStep || written == max_output) return true;
    }
  }

  std::unique_ptr<ContentDecoder> first_;
  std::unique_ptr<ContentDecoder> rest_;
  std::string between_;
  platform::ErrorRecord failure_;  // the first failure of either decoder
};

// A coding's name as a reason quotes it: a server may send any length.
std::string Quoted(const std::string& coding) {
  constexpr std::size_t kShown = 40;
  if (coding.size() <= kShown) return '"' + coding + '"';
  return '"' + coding.substr(0, kShown) + "...\"";
}

// The decoder of one coding's name, lowered; null for a name it does not
// know.
std::unique_ptr<ContentDecoder> DecoderOf(const std::string& coding) {
  if (coding == "gzip" || coding == "x-gzip") return MakeGzipDecoder();
  if (coding == "deflate") return MakeDeflateDecoder();
  if (coding == "br") return MakeBrotliDecoder();
  return nullptr;
}

}  // namespace

std::unique_ptr<ContentDecoder> MakeContentDecoder(std::string_view content_encoding,
                                                   platform::ErrorRecord* error) {
  std::vector<std::unique_ptr<ContentDecoder>> decoders;  // in the order applied
  for (;;) {
    const std::size_t comma = content_encoding.find(',');
    const std::string coding =
        platform::AsciiLower(platform::TrimLineBlanks(content_encoding.substr(0, comma)));
    if (!coding.empty() && coding != "identity") {
      std::unique_ptr<ContentDecoder> decoder = DecoderOf(coding);
      if (!decoder) {
        error->Set("Unknown content coding " + Quoted(coding), kUnknownCodingNumber);
        return nullptr;
      }
      if (static_cast<int>(decoders.size()) == kMaxContentCodings) {
        error->Set("More than " + std::to_string(kMaxContentCodings) + " content codings",
                   kUnknownCodingNumber);
        return nullptr;
      }
      decoders.push_back(std::move(decoder));
    }
    if (comma == std::string_view::npos) break;
    content_encoding.remove_prefix(comma + 1);
  }
  if (decoders.empty()) return std::make_unique<IdentityDecoder>();
  // The coding applied last is undone first.
  std::unique_ptr<ContentDecoder> chain = std::move(decoders.front());
  for (std::size_t i = 1; i < decoders.size(); ++i)
    chain = std::make_unique<CodingChain>(std::move(decoders[i]), std::move(chain));
  return chain;
}

}  // namespace vok::net
