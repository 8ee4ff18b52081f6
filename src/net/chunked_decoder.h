#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/broken_body.h"
#include "platform/error_record.h"

namespace vok::net {

// Decodes the chunked transfer coding of an HTTP/1.1 body (RFC 9112,
// section 7.1) as it streams in, block by block, however the blocks cut it:
//
//   chunk      = size-in-hex [ ";" extension ... ] line-end data line-end
//   last chunk = "0"... [ extensions ] line-end
//   then trailer field lines and an empty line.
//
// A line ends with CR LF or with a bare LF, as the answer's head may. The
// extensions are checked against their grammar (token names, token or
// quoted-string values) and dropped; so are the trailer lines, checked for a
// field name and its colon. A size line or a trailer section longer than a
// sound bound fails: neither adds a byte of data, so without the bound a
// server could hold a page forever below its byte allowance.
//
// Not for use by two threads at once.
class ChunkedDecoder {
 public:
  // The longest size line (size, extensions, line end) taken.
  static constexpr std::size_t kMaxSizeLine = 16 * 1024;
  // The most bytes of trailer lines taken, their line ends included.
  static constexpr std::size_t kMaxTrailerSection = 64 * 1024;

  // Decodes input, the next bytes of the body (the first call gets the bytes
  // after the answer's head), and appends the chunks' data to *data. Sets
  // *consumed to the number of input bytes that belong to the body: all of
  // them, unless the body ends inside input; the bytes from *consumed on then
  // belong to what follows it (the next answer on a kept-alive connection).
  // Once Done(), consumes nothing more. On malformed input returns false with
  // the reason in *error ("Malformed chunked body: ..."); the data appended
  // before the fault stays, and every later call fails the same way.
  bool Decode(std::string_view input, std::string* data, std::size_t* consumed,
              platform::ErrorRecord* error);

  // True once the last chunk and the trailer section have been read.
  bool Done() const { return state_ == State::kDone; }

  // The connection has closed: returns true when the body had ended (Done),
  // else false with the reason in *error.
  bool Finish(platform::ErrorRecord* error) const;

 private:
  enum class State {
    kSize,             // hex digits of a chunk size
    kAfterSize,        // blanks after the size, before ";" or the line end
    kExtensionName,    // blanks, then the token after ";"
    kInExtensionName,  // inside that token
    kAfterExtName,     // blanks, then "=", ";" or the line end
    kExtensionValue,   // blanks, then a token or a quoted string
    kInExtensionToken,
    kInQuoted,
    kQuotedEscape,   // after a backslash in a quoted string
    kAfterExtValue,  // blanks, then ";" or the line end
    kSizeLineCr,     // a CR of the size line: LF must follow
    kData,           // remaining_ bytes of chunk data
    kDataEnd,        // the line end after the data
    kDataEndCr,
    kTrailerStart,  // the start of a trailer line, or the empty line
    kTrailerName,   // the field name of a trailer line
    kTrailerValue,  // up to its line end
    kTrailerCr,     // a CR of a trailer line
    kEndCr,         // the CR of the empty line that ends the body
    kDone,
    kFailed,
  };

  // Takes one byte of a size line, of the line end after a chunk's data or
  // of the trailer section (never in kData, kDone or kFailed).
  bool Step(char c, platform::ErrorRecord* error);
  bool StepSizeLine(char c, platform::ErrorRecord* error);
  bool StepTrailers(char c, platform::ErrorRecord* error);
  // After the size or a part of an extension: blanks, ";" for the next
  // extension, or the line end; any other byte fails with fault.
  bool BetweenParts(char c, const char* fault, platform::ErrorRecord* error);
  // Moves on to next; true.
  bool Go(State next);
  // Ends the size line: on to the data, or to the trailers after the last
  // chunk.
  void EndSizeLine();
  bool Fail(const char* what, platform::ErrorRecord* error);

  State state_ = State::kSize;
  std::uint64_t size_ = 0;
  bool size_digits_ = false;  // a digit of the size line has been seen
  std::uint64_t remaining_ = 0;
  std::size_t line_bytes_ = 0;     // bytes of the size line so far
  std::size_t trailer_bytes_ = 0;  // bytes of the trailer section so far
  std::string reason_;             // the failure, once failed
};

}  // namespace vok::net
