#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "net/content_decoder.h"

namespace vok::net {

// The common part of the decoders: hands the library room for its output
// a piece at a time up to the call's room, keeps the input that the room
// left undecoded and gives it to the next call first, drops what follows
// the end of the stream, names the coding in every reason and remembers a
// failure so that later calls repeat it.
class StreamDecoder : public ContentDecoder {
 public:
  bool Decode(std::string_view input, std::size_t max_output, std::string* output,
              platform::ErrorRecord* error) final;
  bool Finish(platform::ErrorRecord* error) final;
  bool AtEnd() const final { return dropping_; }

 protected:
  enum class StepResult {
    kMore,        // the output room is full, or there is more to do
    kNeedsInput,  // all input that can be taken is taken, and its output is out
    kEnded,       // the stream's end marker has been decoded
    kFailed,      // a broken stream; the reason is set
  };

  // coding: the name the reasons give, as in "Broken gzip stream: ...".
  // has_end_marker: a stream that stops before its end marker is cut short;
  // without one, it may stop anywhere.
  StreamDecoder(std::string coding, bool has_end_marker)
      : coding_(std::move(coding)), has_end_marker_(has_end_marker) {}

  // One call of the library: decodes from the front of *input, removing
  // from it what has been taken, into the size bytes at out (size > 0), and
  // sets *made to the bytes written there. On kFailed, the reason, without
  // the coding's name, is in *reason.
  virtual StepResult Step(std::string_view* input, char* out, std::size_t size, std::size_t* made,
                          std::string* reason) = 0;

  enum class Next {
    kBegins,     // another stream begins, and the decoder is ready for it
    kDrop,       // what follows is dropped, this and all later input
    kUndecided,  // ask again with more input
  };
  // What the input after the end of a stream is; by default dropped.
  virtual Next NextStream(std::string_view input);

 private:
  // Steps through input until the room is full or all is taken.
  bool Run(std::string_view* input, std::size_t room, std::string* output, std::string* reason);
  bool Fail(const std::string& reason, platform::ErrorRecord* error);

  std::string coding_;
  bool has_end_marker_;
  std::string held_;            // input not yet decoded, from held_start_ on
  std::size_t held_start_ = 0;  // the bytes before it are decoded
  bool started_ = false;        // a byte of input has been given
  bool ended_ = false;          // the end marker is decoded, no next stream begun
  bool dropping_ = false;       // all that follows is dropped
  std::string failure_;         // the reason, once failed
};

}  // namespace vok::net
