#pragma once

#include <cstddef>

#include "net/answer_head.h"
#include "platform/answer_buffer.h"
#include "platform/error_record.h"

namespace vok::run {

// Undoes the chunked transfer coding and the content codings (gzip,
// deflate, br) of an answer held whole (a result page of a modern request),
// as head, the answer's own head, names them: *answer then holds the head
// as it came and the body it stands for. An answer without codings is left
// as it is. The decoded answer is bounded by max_bytes as the answer was:
// past it, as for a broken or unknown coding, returns false with the reason
// in *error and leaves *answer empty.
bool DecodeAnswerBody(const net::AnswerHead& head, std::size_t max_bytes,
                      platform::AnswerBuffer* answer, platform::ErrorRecord* error);

}  // namespace vok::run
