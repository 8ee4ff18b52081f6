#include "run/transport.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "net/answer_head.h"
#include "net/deadline_text.h"

namespace vok::run {
namespace {

// HTTP/1.0 (RFC 1945): the last line of a request (its request line, or
// its last header line) ends with CR LF, and an empty line ends the head.
constexpr char kRequestEnd[] = "\r\n\r\n";

// An answer read to the close whose TLS stream ended without close_notify:
// whole all the same when its head's Content-Length has come.
bool WholeDespiteTruncation(const platform::ErrorRecord& error, std::string_view answer) {
  if (error.number != platform::kTlsTruncatedNumber) return false;
  const std::optional<net::AnswerHead> head = net::ReadAnswerHead(answer);
  return head && net::AnnouncedLengthCame(*head, answer.size() - head->size);
}

}  // namespace

Transport::Transport(platform::Socket& socket) : socket_(socket) {}

bool Transport::FailIfArmed(platform::ErrorRecord* error) {
  if (!cancel_armed_) return false;
  // Reads like the socket's own cancel, which is what it stands for.
  error->Set(platform::kSocketCancelledText, platform::kCancelledNumber);
  return true;
}

void Transport::SetDeadline(int deadline_ms, platform::Clock& clock) {
  deadline_ms_ = std::max(deadline_ms, 0);
  clock_ = &clock;
  deadline_text_ = net::DeadlineText(deadline_ms_);
}

bool Transport::StepTimeout(int timeout_ms, int* step_ms, bool* cut, platform::ErrorRecord* error) {
  *step_ms = timeout_ms;
  *cut = false;
  if (deadline_ms_ <= 0) return true;
  const std::int64_t left = deadline_ms_ - (clock_->MonotonicMs() - exchange_start_ms_);
  if (left <= 0) {
    error->Set(deadline_text_, platform::kTimedOutNumber);
    return false;
  }
  // A timeout of 0 or less is no limit at all.
  if (timeout_ms <= 0 || left < timeout_ms) {
    *step_ms = static_cast<int>(left);
    *cut = true;
  }
  return true;
}

void Transport::BlameDeadline(bool cut, platform::ErrorRecord* error) const {
  if (cut && error->number == platform::kTimedOutNumber) error->text = deadline_text_;
}

bool Transport::ConnectHost(const std::string& host, int timeout_ms, int port, bool tls) {
  if (FailIfArmed(&last_error_)) return false;
  replay_.clear();
  replayed_ = 0;
  if (deadline_ms_ > 0 && !keep_exchange_) exchange_start_ms_ = clock_->MonotonicMs();
  keep_exchange_ = false;
  int step_ms = 0;
  bool cut = false;
  if (!StepTimeout(timeout_ms, &step_ms, &cut, &last_error_)) return false;
  if (tls ? socket_.ConnectSecure(host, port, step_ms, &last_error_)
          : socket_.Connect(host, port, step_ms, &last_error_))
    return true;
  BlameDeadline(cut, &last_error_);
  return false;
}

bool Transport::SendRequest(const std::string& request_line, int timeout_ms) {
  if (FailIfArmed(&last_error_)) return false;
  int step_ms = 0;
  bool cut = false;
  if (!StepTimeout(timeout_ms, &step_ms, &cut, &last_error_)) return false;
  if (socket_.Send(request_line + kRequestEnd, step_ms, &last_error_)) return true;
  BlameDeadline(cut, &last_error_);
  return false;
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
    int step_ms = 0;
    bool cut = false;
    if (FailIfArmed(&last_error_) ||
        !StepTimeout(receive_timeout_ms_, &step_ms, &cut, &last_error_) ||
        !socket_.ReceiveInto(into, room, &received, step_ms, &last_error_)) {
      if (WholeDespiteTruncation(last_error_, answer->view())) {
        last_error_ = {};
        break;
      }
      BlameDeadline(cut, &last_error_);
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

bool Transport::ReceiveHead(int timeout_ms, std::string* head) {
  SetTimeout(timeout_ms);
  replay_.clear();
  replayed_ = 0;
  std::string block;
  while (replay_.size() < kMaxHeadBytes && net::HeadEnd(replay_) == std::string::npos) {
    if (FailIfArmed(&last_error_) || !ReceiveFromSocket(&block, &last_error_)) {
      replay_.clear();
      return false;
    }
    if (block.empty()) break;  // the server has closed
    replay_ += block;
  }
  *head = replay_;
  return true;
}

bool Transport::ReceiveBlock(std::string* block, platform::ErrorRecord* error) {
  block->clear();
  if (FailIfArmed(error)) return false;
  if (replayed_ < replay_.size()) {
    const std::size_t size = std::min(kBlockSize, replay_.size() - replayed_);
    block->assign(replay_, replayed_, size);
    replayed_ += size;
    if (replayed_ == replay_.size()) {
      replay_.clear();
      replayed_ = 0;
    }
    return true;
  }
  return ReceiveFromSocket(block, error);
}

bool Transport::ReceiveFromSocket(std::string* block, platform::ErrorRecord* error) {
  int step_ms = 0;
  bool cut = false;
  if (!StepTimeout(receive_timeout_ms_, &step_ms, &cut, error)) return false;
  if (socket_.Receive(block, kBlockSize, step_ms, error)) return true;
  BlameDeadline(cut, error);
  return false;
}

void Transport::KeepExchange() { keep_exchange_ = true; }

void Transport::CloseConnection() {
  replay_.clear();
  replayed_ = 0;
  socket_.Close();
}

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
