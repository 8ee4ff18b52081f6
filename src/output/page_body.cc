#include "output/page_body.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/field_text.h"

namespace vok::output {
namespace {

// Whether a Transfer-Encoding value ends in the chunked coding (RFC 9112,
// section 6.1): the last coding applied is the one that frames the body.
bool EndsChunked(std::string_view transfer_encoding) {
  const std::string lowered = platform::AsciiLower(transfer_encoding);
  std::string_view rest = lowered;
  const std::size_t comma = rest.rfind(',');
  if (comma != std::string_view::npos) rest.remove_prefix(comma + 1);
  return platform::TrimLineBlanks(rest) == "chunked";
}

}  // namespace

bool PageBody::Begin(const std::optional<net::AnswerHead>& head, bool decode,
                     platform::ErrorRecord* error) {
  decode_ = decode;
  // A chunked body's Content-Length, if any, says nothing (RFC 9112,
  // section 6.3); on the wire it counts the coded bytes.
  chunked_ = decode && head && EndsChunked(head->transfer_encoding);
  if (head && !chunked_) length_ = head->content_length;
  content_ = net::MakeContentDecoder(decode && head ? head->content_encoding : "", error);
  return content_ != nullptr;
}

bool PageBody::Take(std::string_view wire, std::size_t room, std::string* out,
                    platform::ErrorRecord* error) {
  // With decoding the body ends at its length: what follows is no part of
  // it. Without, everything up to the close is stored as it came.
  if (decode_ && length_ && wire.size() > *length_ - std::min(*length_, wire_bytes_))
    wire = wire.substr(0, static_cast<std::size_t>(*length_ - std::min(*length_, wire_bytes_)));
  wire_bytes_ += wire.size();
  if (chunked_) {
    dechunked_.clear();
    std::size_t consumed = 0;
    if (!chunks_.Decode(wire, &dechunked_, &consumed, error)) return false;
    wire = dechunked_;
  }
  return content_->Decode(wire, room, out, error);
}

bool PageBody::Complete() const {
  if (!decode_) return false;
  if (chunked_) return chunks_.Done();
  return length_ && wire_bytes_ >= *length_;
}

bool PageBody::Finish(platform::ErrorRecord* error) {
  if (length_ && wire_bytes_ < *length_) {
    error->Set(net::CutShortText(wire_bytes_, *length_), net::kCutShortNumber);
    return false;
  }
  if (chunked_ && !chunks_.Finish(error)) return false;
  return content_->Finish(error);
}

}  // namespace vok::output
