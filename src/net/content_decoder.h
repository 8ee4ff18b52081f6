#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/error_record.h"

namespace vok::net {

// The number an ErrorRecord carries for a Content-Encoding that names a
// coding no decoder here knows, or more codings than are taken.
inline constexpr int kUnknownCodingNumber = ENOTSUP;

// The most codings one Content-Encoding may stack: each takes memory of its
// own, and no server has a reason to apply more than two.
inline constexpr int kMaxContentCodings = 5;

// Turns a body as the server sent it into the bytes it stands for, block by
// block as it streams in, however the blocks cut it.
//
// Decoding is bounded: a call appends at most the bytes the caller still
// has room for and stops decoding there, so a small body that stands for
// gigabytes (a compression bomb) costs no more than the room given. What a
// call could not decode within its room stays in the decoder, undecoded,
// and comes out of the next call first (which may pass no new input).
//
// Not for use by two threads at once.
class ContentDecoder {
 public:
  virtual ~ContentDecoder() = default;

  // Decodes input, the next bytes of the body, and appends what they stand
  // for to *output, at most max_output bytes (the caller passes what is
  // left of its byte allowance). A call that appends fewer than max_output
  // bytes has given out all that its input stands for so far (a byte or
  // two that cannot be read alone wait for the next); one that appends
  // max_output bytes may hold more. With max_output 0 the input is only
  // kept. On a broken stream returns false
  // with the reason in *error ("Broken gzip stream: ..."); the bytes
  // appended before the fault stay, and every later call fails the same way.
  virtual bool Decode(std::string_view input, std::size_t max_output, std::string* output,
                      platform::ErrorRecord* error) = 0;

  // The body has ended (the connection closed, or its length or its last
  // chunk was read): returns true when the stream ended as its coding says
  // a stream ends, or when the body had no byte at all; else false with the
  // reason in *error ("Broken gzip stream: cut short"). Meaningful only
  // after a Decode that appended fewer than its max_output.
  virtual bool Finish(platform::ErrorRecord* error) = 0;

  // True once the stream has ended and whatever follows it is dropped
  // unread: nothing the decoder is given from now on adds a byte.
  virtual bool AtEnd() const = 0;
};

// The decoder for a Content-Encoding field value (RFC 9110, section 8.4):
// a list of codings in the order they were applied, separated by commas,
// in any letter case, blanks and empty elements ignored; the values of
// several Content-Encoding lines are joined with ", " first. Takes gzip
// (and its old name x-gzip), deflate (zlib-wrapped as the standard has it,
// or raw deflate as some servers send it and browsers take it), br and
// identity; an empty value is identity. A list is decoded last coding
// first. A coding it does not know, or more than kMaxContentCodings of
// them, returns null with the reason in *error.
std::unique_ptr<ContentDecoder> MakeContentDecoder(std::string_view content_encoding,
                                                   platform::ErrorRecord* error);

}  // namespace vok::net
