// Feeds arbitrary bodies to the content decoders of a choice of codings,
// whole with all the room they take and cut into blocks with little room,
// and bodies made by encoding arbitrary data. Input: a byte choosing the
// codings, a byte choosing the block size and the room, a byte choosing
// whether the rest is a body (even) or data to encode (odd), then the rest.
//
// No call appends more than its room, and no body yields more than the
// allowance; a body decodes the same however it is cut and whatever room
// each call has, but for a failure in what follows the end of an inner
// stream, which may or may not be looked at, for which of two broken
// codings is found broken first, and for the part of a broken brotli stream
// its decoder names; encoded data comes back as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "net/content_decoder.h"
#include "support/encoded_bodies.h"

namespace {

constexpr std::size_t kAllowance = 1 << 20;

const char* const kCodings[] = {
    "identity",        "gzip",     "deflate",       "br",
    "gzip, br",        "br, gzip", "deflate, gzip", "gzip, gzip, gzip",
    "br, deflate, br",
};

void Check(bool holds) {
  if (!holds) std::abort();
}

struct Outcome {
  bool ok = true;
  std::string output;
  std::string error;
  bool capped = false;  // the allowance was reached
  bool at_end = false;
};

Outcome Feed(const char* coding, std::string_view body, std::size_t block_size,
             std::size_t room_step) {
  vok::platform::ErrorRecord error;
  std::unique_ptr<vok::net::ContentDecoder> decoder = vok::net::MakeContentDecoder(coding, &error);
  Check(decoder != nullptr);
  Outcome outcome;
  for (std::size_t at = 0; outcome.ok && !outcome.capped && at < body.size(); at += block_size) {
    std::string_view input = body.substr(at, block_size);
    for (;;) {
      const std::size_t room = std::min(room_step, kAllowance - outcome.output.size());
      const std::size_t before = outcome.output.size();
      outcome.ok = decoder->Decode(input, room, &outcome.output, &error);
      input = {};
      const std::size_t made = outcome.output.size() - before;
      Check(made <= room);
      if (!outcome.ok) break;
      if (outcome.output.size() == kAllowance) {
        outcome.capped = true;
        break;
      }
      if (made < room) break;
    }
  }
  if (outcome.ok && !outcome.capped) outcome.ok = decoder->Finish(&error);
  if (!outcome.ok) {
    outcome.error = error.text;
    Check(error.text.starts_with("Broken "));
  }
  outcome.at_end = decoder->AtEnd();
  return outcome;
}

// The same fault, as far as the decoder can know it: brotli's streaming
// decoder names the part of a broken stream it was reading when it gave up
// ("invalid data (block length 1)"), and that part depends on how much of
// the stream each call was given.
bool SameFault(const std::string& a, const std::string& b) {
  constexpr std::string_view kBrotliData = "Broken br stream: invalid data (";
  return a == b || (a.starts_with(kBrotliData) && b.starts_with(kBrotliData));
}

bool IsPrefix(const std::string& shorter, const std::string& longer) {
  return shorter.size() <= longer.size() && longer.compare(0, shorter.size(), shorter) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const char* coding = kCodings[data[0] % (sizeof kCodings / sizeof kCodings[0])];
  const std::size_t block_size = 1 + data[1] % 16 * 37;
  const std::size_t room_step = 1 + data[1] / 16 * 301;
  const std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
  if (data[2] % 2 == 1) {
    const std::string body = vok::testing::Encoded(coding, std::string(rest));
    const Outcome outcome = Feed(coding, body, block_size, room_step);
    Check(outcome.ok && outcome.output == rest);
    return 0;
  }
  const Outcome whole = Feed(coding, rest, rest.size() + 1, kAllowance);
  const Outcome cut = Feed(coding, rest, block_size, room_step);
  if (whole.ok == cut.ok) {
    if (whole.ok) Check(whole.output == cut.output);
    if (!whole.ok) {
      // With two codings broken, which fault is found first depends on
      // how far the outer one runs ahead.
      Check(SameFault(whole.error, cut.error) ||
            std::string_view(coding).find(',') != std::string_view::npos);
      Check(IsPrefix(whole.output, cut.output) || IsPrefix(cut.output, whole.output));
    }
  } else {
    const Outcome& failed = whole.ok ? cut : whole;
    const Outcome& passed = whole.ok ? whole : cut;
    Check(passed.at_end || passed.capped);
    Check(IsPrefix(failed.output, passed.output));
  }
  return 0;
}
