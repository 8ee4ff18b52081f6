/*
 * Rebuilds the answer in a second buffer, the head copied as it came and the body drawn through a
 * PageBody in steps, then moves that buffer over the caller's. The original must stay in place
 * while the body is fed, since wire is a view into it. A failure releases it, so the caller gets
 * the whole decoded answer or none.
 */
#include "run/answer_decoding.h"

#include <cstring>
#include <string>
#include <string_view>

#include "output/page_body.h"

namespace vok::run {
namespace {

// The most bytes of decoded body made at a time.
constexpr std::size_t kStep = 1024u * 1024u;

bool Append(std::string_view bytes, platform::AnswerBuffer* out) {
  while (!bytes.empty()) {
    std::size_t room = 0;
    char* const into = out->Room(bytes.size(), &room);
    if (into == nullptr) return false;
    std::memcpy(into, bytes.data(), room);
    out->Grow(room);
    bytes.remove_prefix(room);
  }
  return true;
}

}  // namespace

bool DecodeAnswerBody(const net::AnswerHead& head, std::size_t max_bytes,
                      platform::AnswerBuffer* answer, platform::ErrorRecord* error) {
  if (head.content_encoding.empty() && head.transfer_encoding.empty()) return true;
  const auto fail = [&](const std::string& text, int number) {
    error->Set(text, number);
    answer->Release();
    return false;
  };
  const std::string too_large = "Answer larger than " + std::to_string(max_bytes) + " bytes";
  output::PageBody body;
  if (!body.Begin(head, true, error)) {
    answer->Release();
    return false;
  }
  platform::AnswerBuffer decoded;
  if (!decoded.Reserve(max_bytes + 1) || !Append(answer->view().substr(0, head.size), &decoded))
    return fail(too_large, platform::kAnswerTooLargeNumber);
  std::string_view wire = answer->view().substr(head.size);
  std::string step;
  for (;;) {
    step.clear();
    // One byte past the limit is asked for, so that an overrun shows: with max_bytes 100 and a
    // head of 40, want is 61. A body of 60 ends the loop at exactly 100, one of 61 makes 101 and
    // fails.
    const std::size_t room = max_bytes + 1 - decoded.size();
    const std::size_t want = room < kStep ? room : kStep;
    if (!body.Take(wire, want, &step, error)) {
      answer->Release();
      return false;
    }
    wire = {};
    if (!Append(step, &decoded) || decoded.size() > max_bytes)
      return fail(too_large, platform::kAnswerTooLargeNumber);
    if (step.size() < want) break;
  }
  if (!body.Finish(error)) {
    answer->Release();
    return false;
  }
  *answer = std::move(decoded);
  return true;
}

}  // namespace vok::run
