#include "run/transport.h"

#include <string>

namespace vok::run {
namespace {

// HTTP/1.0 (RFC 1945): the request line ends with CR LF, and an empty line
// ends the (here absent) header.
constexpr char kRequestEnd[] = "\r\n\r\n";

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

bool Transport::ReceiveAll(int timeout_ms, platform::AnswerBuffer* answer) {
  SetTimeout(timeout_ms);
  // The answer is held whole; a server that never stops must not take all
  // the memory with it. One byte beyond the bound is enough to tell.
  const std::size_t capacity = max_answer_bytes_ + 1;
  const auto fail = [&](const std::string& text, int number) {
    last_error_.Set(text, number);
    answer->Release();
    CloseConnection();
    return false;
  };
  if (!answer->Reserve(capacity))
    return fail(
        "Cannot set aside room for an answer of " + std::to_string(max_answer_bytes_) + " bytes",
        platform::kAnswerTooLargeNumber);
  for (;;) {
    std::size_t room = 0;
    char* const into = answer->Room(kAnswerChunk, &room);
    if (into == nullptr)
      return fail("Out of memory after " + std::to_string(answer->size()) + " bytes of the answer",
                  platform::kAnswerTooLargeNumber);
    // Straight into the answer: no block to copy it through.
    std::size_t received = 0;
    if (FailIfArmed(&last_error_) ||
        !socket_.ReceiveInto(into, room, &received, receive_timeout_ms_, &last_error_)) {
      answer->Release();
      return false;
    }
    if (received == 0) break;  // the server has closed
    answer->Grow(received);
    if (answer->size() > max_answer_bytes_)
      return fail("Answer larger than " + std::to_string(max_answer_bytes_) + " bytes",
                  platform::kAnswerTooLargeNumber);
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
