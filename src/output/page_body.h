#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "net/answer_head.h"
#include "net/broken_body.h"
#include "net/chunked_decoder.h"
#include "net/content_decoder.h"
#include "platform/error_record.h"

namespace vok::output {

// The body of one answer as it streams in, from the first byte after its
// head: counted against the Content-Length the head announced, and, when
// decoding, undone of its chunked transfer coding and of its content codings
// (gzip, deflate, br) as the head names them. What it hands out is bounded
// by the room each call is given, so a small body that stands for a great
// deal (a compression bomb) costs no more than that room.
//
// Without decoding (a classic answer) the bytes are handed out as they came,
// and the body ends only with the connection. With it (a modern answer) the
// body ends at its Content-Length or its last chunk, and what comes after
// is dropped.
class PageBody {
 public:
  // head: the answer's head, none when the answer had no head that ended.
  // False, with the reason in *error, when the head names a content coding
  // that cannot be undone.
  bool Begin(const std::optional<net::AnswerHead>& head, bool decode, platform::ErrorRecord* error);

  // Takes wire, the next bytes of the body as they came (empty to ask for
  // what an earlier call had no room for), and appends at most room bytes
  // of the body they stand for to *out. A call that appends fewer than room
  // bytes has handed out all there is so far. False, with the reason in
  // *error, for a body that breaks its coding.
  bool Take(std::string_view wire, std::size_t room, std::string* out,
            platform::ErrorRecord* error);

  // True once the body has ended by its own framing (its Content-Length or
  // its last chunk, when decoding): nothing more needs to be read.
  bool Complete() const;

  // The connection has ended (or the body is Complete): true when the body
  // came whole; else false with the reason in *error: a body shorter than
  // its Content-Length (CutShortText), a chunked body without its last
  // chunk, a compressed stream cut off. Meaningful only after a Take that
  // appended fewer than its room.
  bool Finish(platform::ErrorRecord* error);

  // The bytes of the body that came on the wire so far.
  std::uint64_t wire_bytes() const { return wire_bytes_; }

 private:
  bool decode_ = false;
  bool chunked_ = false;
  std::optional<std::uint64_t> length_;  // the Content-Length, when it counts
  std::uint64_t wire_bytes_ = 0;
  net::ChunkedDecoder chunks_;
  std::unique_ptr<net::ContentDecoder> content_;
  std::string dechunked_;
};

}  // namespace vok::output
