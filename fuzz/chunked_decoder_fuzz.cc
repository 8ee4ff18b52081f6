// Feeds arbitrary bodies to the chunked decoder, whole and cut into blocks,
// and bodies made by chunking arbitrary data. Input: one byte that chooses
// the block size and whether the rest is a body (even) or data to chunk
// (odd), then the rest. A body decodes the same however it is cut, never
// yields more data than it takes, and ends where it says; chunked data
// comes back as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/chunked_decoder.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

struct Outcome {
  bool ok = true;
  std::string data;
  std::size_t consumed = 0;
  bool done = false;
  std::string error;
};

Outcome Feed(std::string_view body, std::size_t block_size) {
  vok::net::ChunkedDecoder decoder;
  Outcome outcome;
  for (std::size_t at = 0; at < body.size(); at += block_size) {
    const std::string_view block = body.substr(at, block_size);
    std::size_t consumed = 0;
    vok::platform::ErrorRecord error;
    const std::size_t before = outcome.data.size();
    outcome.ok = decoder.Decode(block, &outcome.data, &consumed, &error);
    Check(consumed <= block.size());
    Check(outcome.data.size() - before <= consumed);
    outcome.consumed += consumed;
    if (!outcome.ok) {
      outcome.error = error.text;
      Check(error.text.starts_with("Malformed chunked body: "));
      break;
    }
    // Once done, the rest of the block is the next answer's.
    Check(decoder.Done() || consumed == block.size());
    if (decoder.Done()) break;
  }
  outcome.done = decoder.Done();
  vok::platform::ErrorRecord error;
  Check(decoder.Finish(&error) == outcome.done);
  return outcome;
}

// data in chunks whose sizes the bytes of data choose, with an extension
// now and then, then the last chunk and a trailer.
std::string Chunked(std::string_view data) {
  static const char* const kHex = "0123456789abcdef";
  std::string body;
  std::size_t at = 0;
  while (at < data.size()) {
    const std::size_t size =
        std::min<std::size_t>(1 + static_cast<unsigned char>(data[at]) % 40, data.size() - at);
    std::string hex;
    for (std::size_t n = size; n > 0; n /= 16) hex.insert(hex.begin(), kHex[n % 16]);
    body += hex + (size % 3 == 0 ? ";ext=\"v\"" : "") + (size % 2 == 0 ? "\n" : "\r\n");
    body.append(data.substr(at, size));
    body += "\r\n";
    at += size;
  }
  return body + "0\r\nTrailer: x\r\n\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t block_size = 1 + data[0] / 2 % 32;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 1) {
    const std::string body = Chunked(rest);
    const Outcome outcome = Feed(body + "HTTP/1.1 200 OK\r\n", block_size);
    Check(outcome.ok && outcome.done && outcome.data == rest && outcome.consumed == body.size());
    return 0;
  }
  const Outcome whole = Feed(rest, rest.size() + 1);
  const Outcome cut = Feed(rest, block_size);
  Check(whole.ok == cut.ok && whole.error == cut.error && whole.data == cut.data &&
        whole.consumed == cut.consumed && whole.done == cut.done);
  if (whole.done) {
    // The body alone, without what follows it, decodes the same.
    const Outcome alone = Feed(rest.substr(0, whole.consumed), rest.size() + 1);
    Check(alone.ok && alone.done && alone.data == whole.data);
  }
  return 0;
}
