#include "net/stream_decoder.h"

#include <algorithm>

#include "net/broken_body.h"

namespace vok::net {
namespace {

// The most output room handed to the library at a time.
constexpr std::size_t kPiece = 64 * 1024;

}  // namespace

StreamDecoder::Next StreamDecoder::NextStream(std::string_view) { return Next::kDrop; }

bool StreamDecoder::Run(std::string_view* input, std::size_t room, std::string* output,
                        std::string* reason) {
  std::size_t written = 0;
  for (;;) {
    if (ended_ && !dropping_ && !input->empty()) {
      switch (NextStream(*input)) {
        case Next::kBegins:
          ended_ = false;
          break;
        case Next::kDrop:
          dropping_ = true;
          break;
        case Next::kUndecided:
          return true;
      }
    }
    if (dropping_) {
      input->remove_prefix(input->size());
      return true;
    }
    if (ended_ || written == room) return true;
    const std::size_t piece = std::min(room - written, kPiece);
    const std::size_t at = output->size();
    output->resize(at + piece);
    std::size_t made = 0;
    const StepResult result = Step(input, output->data() + at, piece, &made, reason);
    output->resize(at + made);
    written += made;
    switch (result) {
      case StepResult::kMore:
        continue;
      case StepResult::kEnded:
        ended_ = true;
        continue;
      case StepResult::kNeedsInput:
        return true;
      case StepResult::kFailed:
        return false;
    }
  }
}

bool StreamDecoder::Fail(const std::string& reason, platform::ErrorRecord* error) {
  failure_ = "Broken " + coding_ + " stream: " + reason;
  held_.clear();
  held_start_ = 0;
  error->Set(failure_, kBrokenBodyNumber);
  return false;
}

bool StreamDecoder::Decode(std::string_view input, std::size_t max_output, std::string* output,
                           platform::ErrorRecord* error) {
  if (!failure_.empty()) {
    error->Set(failure_, kBrokenBodyNumber);
    return false;
  }
  if (!input.empty()) started_ = true;
  // The held bytes come first; without any, the input is decoded where it
  // lies and only what is left over is copied.
  std::string_view rest = input;
  if (held_start_ < held_.size()) {
    held_.append(input);
    rest = std::string_view(held_).substr(held_start_);
  }
  // Run without input still gives out what a previous call's room left
  // inside the library.
  if (max_output > 0) {
    std::string reason;
    if (!Run(&rest, max_output, output, &reason)) return Fail(reason, error);
  }
  if (rest.empty()) {
    held_.clear();
    held_start_ = 0;
  } else if (held_start_ == held_.size()) {
    held_.assign(rest);
    held_start_ = 0;
  } else {
    // Taking a little at a time from the front must not copy the rest each
    // time: the taken bytes go once they are the larger part.
    held_start_ = held_.size() - rest.size();
    if (held_start_ > held_.size() / 2) {
      held_.erase(0, held_start_);
      held_start_ = 0;
    }
  }
  return true;
}

bool StreamDecoder::Finish(platform::ErrorRecord* error) {
  if (!failure_.empty()) {
    error->Set(failure_, kBrokenBodyNumber);
    return false;
  }
  if (!started_ || ended_ || dropping_ || !has_end_marker_) return true;
  return Fail("cut short", error);
}

}  // namespace vok::net
