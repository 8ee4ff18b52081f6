#include "run/transport.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <string_view>

namespace vok::run {
namespace {

// HTTP/1.0 (RFC 1945): the request line ends with CR LF, and an empty line
// ends the (here absent) header.
constexpr char kRequestEnd[] = "\r\n\r\n";

// The size of the whole answer when the header that begins first_block says
// how long the body is (Content-Length, RFC 1945 10.4) and ends inside the
// block; 0 when it does not. Only a hint for the memory to set aside: the
// answer is still read until the server closes, whatever it said.
std::size_t AnnouncedAnswerSize(std::string_view first_block) {
  const std::size_t header_end = first_block.find("\r\n\r\n");
  if (header_end == std::string_view::npos) return 0;
  constexpr std::string_view kName = "\r\ncontent-length:";
  const std::string_view header = first_block.substr(0, header_end + 2);
  for (std::size_t line = header.find("\r\n"); line != std::string_view::npos;
       line = header.find("\r\n", line + 2)) {
    if (header.size() - line < kName.size()) break;
    bool match = true;
    for (std::size_t i = 0; i < kName.size() && match; ++i)
      match = std::tolower(static_cast<unsigned char>(header[line + i])) == kName[i];
    if (!match) continue;
    std::size_t at = line + kName.size();
    while (at < header.size() && (header[at] == ' ' || header[at] == '\t')) ++at;
    std::size_t length = 0;
    const auto [end, ec] =
        std::from_chars(header.data() + at, header.data() + header.size(), length);
    if (ec != std::errc() || end == header.data() + at) return 0;
    if (length > std::numeric_limits<std::size_t>::max() - header_end - 4) return 0;
    return header_end + 4 + length;
  }
  return 0;
}

}  // namespace

Transport::Transport(platform::Socket& socket) : socket_(socket) {}

bool Transport::FailIfArmed(platform::ErrorRecord* error) {
  if (!cancel_armed_) return false;
  // Reads like the socket's own cancel, which is what it stands for.
  error->Set(platform::kSocketCancelledText, platform::kCancelledNumber);
  return true;
}

bool Transport::ConnectHost(const std::string& host, int timeout_ms, int port) {
  if (FailIfArmed(&last_error_)) return false;
  return socket_.Connect(host, port, timeout_ms, &last_error_);
}

bool Transport::SendRequest(const std::string& request_line, int timeout_ms) {
  if (FailIfArmed(&last_error_)) return false;
  return socket_.Send(request_line + kRequestEnd, timeout_ms, &last_error_);
}

bool Transport::ReceiveAll(int timeout_ms, std::string* answer) {
  answer->clear();
  SetTimeout(timeout_ms);
  for (;;) {
    const std::size_t before = answer->size();
    // The answer is held whole; a server that never stops must not take all
    // the memory with it. One byte beyond the bound is enough to tell.
    const std::size_t room = max_answer_bytes_ - std::min(before, max_answer_bytes_);
    const std::size_t wanted = room < kAnswerChunk ? room + 1 : kAnswerChunk;
    // Straight onto the answer: no block to copy it through.
    if (FailIfArmed(&last_error_) ||
        !socket_.ReceiveMore(answer, wanted, receive_timeout_ms_, &last_error_)) {
      answer->clear();
      return false;
    }
    if (answer->size() == before) break;  // the server has closed
    if (answer->size() > max_answer_bytes_) {
      last_error_.Set("Answer larger than " + std::to_string(max_answer_bytes_) + " bytes",
                      platform::kAnswerTooLargeNumber);
      answer->clear();
      CloseConnection();
      return false;
    }
    // A large answer is then copied once, not again at every doubling of
    // its buffer; the bound on memory stays the same.
    if (before == 0) answer->reserve(std::min(AnnouncedAnswerSize(*answer), max_answer_bytes_));
  }
  CloseConnection();
  return true;
}

void Transport::SetTimeout(int timeout_ms) { receive_timeout_ms_ = timeout_ms; }

bool Transport::ReceiveBlock(std::string* block, platform::ErrorRecord* error) {
  block->clear();
  if (FailIfArmed(error)) return false;
  return socket_.Receive(block, kBlockSize, receive_timeout_ms_, error);
}

void Transport::CloseConnection() { socket_.Close(); }

void Transport::CancelOperation() { socket_.Cancel(); }

void Transport::SetCancelArmed(bool armed) { cancel_armed_ = armed; }

void Transport::ShutDown() {
  // A wait in progress is only cancelled: its caller closes the connection
  // when the failure reaches it.
  if (socket_.Busy())
    CancelOperation();
  else if (socket_.Connected())
    CloseConnection();
  // Whatever the run tries before the program has ended fails at once.
  cancel_armed_ = true;
}

}  // namespace vok::run
