#include "net/chunked_decoder.h"

#include <algorithm>
#include <limits>

#include "platform/ascii.h"
#include "platform/field_text.h"
#include "platform/hex_digits.h"

namespace vok::net {
namespace {

// The largest chunk size taken: what a signed 64-bit length holds, as for a
// Content-Length.
constexpr std::uint64_t kMaxChunkSize = std::numeric_limits<std::int64_t>::max();

// A byte that may stand in a quoted string as it is, or after a backslash
// (RFC 9110, section 5.6.4): blanks, visible bytes and bytes from 0x80.
bool IsQuotedByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return c == '\t' || c == ' ' || (u >= 0x21 && u != 0x7f);
}

}  // namespace

bool ChunkedDecoder::Fail(const char* what, platform::ErrorRecord* error) {
  state_ = State::kFailed;
  reason_ = std::string("Malformed chunked body: ") + what;
  error->Set(reason_, kBrokenBodyNumber);
  return false;
}

void ChunkedDecoder::EndSizeLine() {
  remaining_ = size_;
  state_ = size_ == 0 ? State::kTrailerStart : State::kData;
  size_ = 0;
  size_digits_ = false;
  line_bytes_ = 0;
}

bool ChunkedDecoder::Go(State next) {
  state_ = next;
  return true;
}

bool ChunkedDecoder::BetweenParts(char c, const char* fault, platform::ErrorRecord* error) {
  if (platform::IsLineBlank(c)) return true;
  if (c == ';') return Go(State::kExtensionName);
  if (c == '\r') return Go(State::kSizeLineCr);
  if (c != '\n') return Fail(fault, error);
  EndSizeLine();
  return true;
}

bool ChunkedDecoder::StepSizeLine(char c, platform::ErrorRecord* error) {
  if (++line_bytes_ > kMaxSizeLine) return Fail("chunk size line too long", error);
  constexpr const char* kBadExtension = "bad chunk extension";
  switch (state_) {
    case State::kSize: {
      const int digit = platform::HexDigitValue(c);
      if (digit < 0) {
        if (!size_digits_) return Fail("no chunk size", error);
        state_ = State::kAfterSize;
        return BetweenParts(c, "bad byte after the chunk size", error);
      }
      if (size_ > (kMaxChunkSize - static_cast<std::uint64_t>(digit)) / 16)
        return Fail("chunk size too large", error);
      size_ = size_ * 16 + static_cast<std::uint64_t>(digit);
      size_digits_ = true;
      return true;
    }
    case State::kAfterSize:
    case State::kAfterExtValue:
      return BetweenParts(c, kBadExtension, error);
    case State::kExtensionName:
      if (platform::IsLineBlank(c)) return true;
      return platform::IsTokenByte(c) ? Go(State::kInExtensionName) : Fail(kBadExtension, error);
    case State::kInExtensionName:
      if (platform::IsTokenByte(c)) return true;
      state_ = State::kAfterExtName;
      [[fallthrough]];
    case State::kAfterExtName:
      if (c == '=') return Go(State::kExtensionValue);
      return BetweenParts(c, kBadExtension, error);
    case State::kExtensionValue:
      if (platform::IsLineBlank(c)) return true;
      if (c == '"') return Go(State::kInQuoted);
      return platform::IsTokenByte(c) ? Go(State::kInExtensionToken) : Fail(kBadExtension, error);
    case State::kInExtensionToken:
      if (platform::IsTokenByte(c)) return true;
      state_ = State::kAfterExtValue;
      return BetweenParts(c, kBadExtension, error);
    case State::kInQuoted:
      if (c == '"') return Go(State::kAfterExtValue);
      if (c == '\\') return Go(State::kQuotedEscape);
      return IsQuotedByte(c) ? true : Fail(kBadExtension, error);
    case State::kQuotedEscape:
      return IsQuotedByte(c) ? Go(State::kInQuoted) : Fail(kBadExtension, error);
    default:  // kSizeLineCr
      if (c != '\n') return Fail("CR without LF in a size line", error);
      EndSizeLine();
      return true;
  }
}

bool ChunkedDecoder::StepTrailers(char c, platform::ErrorRecord* error) {
  if (++trailer_bytes_ > kMaxTrailerSection) return Fail("trailer section too long", error);
  switch (state_) {
    case State::kTrailerStart:
      if (c == '\r') return Go(State::kEndCr);
      if (c == '\n') return Go(State::kDone);
      return platform::IsTokenByte(c) ? Go(State::kTrailerName) : Fail("bad trailer line", error);
    case State::kTrailerName:
      if (platform::IsTokenByte(c)) return true;
      return c == ':' ? Go(State::kTrailerValue) : Fail("bad trailer line", error);
    case State::kTrailerValue:
      if (c == '\r') return Go(State::kTrailerCr);
      return c == '\n' ? Go(State::kTrailerStart) : true;
    case State::kTrailerCr:
      if (c != '\n') return Fail("CR without LF in a trailer line", error);
      return Go(State::kTrailerStart);
    default:  // kEndCr
      if (c != '\n') return Fail("CR without LF after the trailers", error);
      return Go(State::kDone);
  }
}

bool ChunkedDecoder::Step(char c, platform::ErrorRecord* error) {
  if (state_ <= State::kSizeLineCr) return StepSizeLine(c, error);
  if (state_ >= State::kTrailerStart) return StepTrailers(c, error);
  // The line end after a chunk's data.
  if (c == '\r' && state_ == State::kDataEnd) return Go(State::kDataEndCr);
  if (c != '\n') return Fail("no line end after the chunk data", error);
  return Go(State::kSize);
}

bool ChunkedDecoder::Decode(std::string_view input, std::string* data, std::size_t* consumed,
                            platform::ErrorRecord* error) {
  *consumed = 0;
  if (state_ == State::kFailed) {
    error->Set(reason_, kBrokenBodyNumber);
    return false;
  }
  std::size_t at = 0;
  while (at < input.size() && state_ != State::kDone) {
    if (state_ == State::kData) {
      // Data goes across whole, however much of it the block holds.
      const std::size_t take =
          static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, input.size() - at));
      data->append(input.substr(at, take));
      at += take;
      remaining_ -= take;
      if (remaining_ == 0) state_ = State::kDataEnd;
      continue;
    }
    if (!Step(input[at], error)) {
      *consumed = at;
      return false;
    }
    ++at;
  }
  *consumed = at;
  return true;
}

bool ChunkedDecoder::Finish(platform::ErrorRecord* error) const {
  if (state_ == State::kDone) return true;
  if (state_ == State::kFailed) {
    error->Set(reason_, kBrokenBodyNumber);
  } else {
    error->Set("Malformed chunked body: cut short before its end", kBrokenBodyNumber);
  }
  return false;
}

}  // namespace vok::net
