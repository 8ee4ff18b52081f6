/*
 * Carries one GET at a time over a borrowed connection, moved on by that connection's events and
 * two timers. Start clears what the last exchange left and either sends at once or connects first;
 * arriving bytes then go to TakeHead until a final head parses, and to TakeBody after that. Normal
 * endings pass through Succeed or Fail into End, which calls done, while Cancel leaves without
 * calling it. Sink calls may end the exchange under the running code, so generation_ is compared
 * around them and nothing is touched once it has moved.
 */
#include "net/http1_exchange.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "net/broken_body.h"
#include "net/keep_alive.h"
#include "platform/socket.h"

namespace vok::net {

// The timers are made once and armed again for each exchange. Both fail with the same error
// number, so only the text tells a stalled step from a passed deadline.
Http1Exchange::Http1Exchange(platform::Clock& clock, platform::TimerSource& timers)
    : clock_(clock),
      step_timer_(timers.MakeTimer([this] {
        Fail({platform::kSocketTimedOutText, platform::kTimedOutNumber});
      })),
      deadline_timer_(timers.MakeTimer([this] {
        Fail({options_.deadline_text, platform::kTimedOutNumber});
      })) {}

Http1Exchange::~Http1Exchange() { Cancel(); }

void Http1Exchange::Start(platform::AsyncConnection& connection, const RequestTarget& target,
                          ExchangeOptions options, ExchangeSink sink, Done done) {
  // An exchange still running is dropped first, without its done, before its callbacks and
  // connection pointer are overwritten.
  Cancel();
  ++generation_;
  connection_ = &connection;
  target_ = target;
  options_ = std::move(options);
  sink_ = std::move(sink);
  done_ = std::move(done);
  head_bytes_.clear();
  framing_ = Framing::kNone;
  remaining_ = 0;
  chunked_.reset();
  retrying_ = false;
  trailing_ = false;
  result_ = {};
  connection_->SetEvents(this);
  if (options_.deadline_at_ms > 0) {
    // A deadline already past gives 0 instead of a negative delay, and the upper bound keeps the
    // cast within int.
    const std::int64_t left = options_.deadline_at_ms - clock_.MonotonicMs();
    deadline_timer_->Start(static_cast<int>(std::clamp<std::int64_t>(left, 0, 1 << 30)));
  }
  RestartStep();
  if (connection_->Open()) {
    result_.connected = true;
    state_ = State::kHead;
    SendRequest();
    return;
  }
  // Set before Connect, because OnConnected ignores the event in any other state.
  state_ = State::kConnecting;
  connection_->Connect(target.host, target.port, target.tls);
}

void Http1Exchange::Cancel() {
  // Besides making a second call harmless, this guards connection_, which is null until the first
  // Start.
  if (state_ == State::kIdle) return;
  state_ = State::kIdle;
  ++generation_;
  step_timer_->Stop();
  deadline_timer_->Stop();
  connection_->SetEvents(nullptr);
  connection_->Close();
}

// Each block of data restarts the full period, so this bounds silence and not the total time; a
// slow but steady answer is limited by the deadline alone.
void Http1Exchange::RestartStep() {
  if (options_.step_timeout_ms > 0) step_timer_->Start(options_.step_timeout_ms);
}

void Http1Exchange::SendRequest() {
  connection_->Send(
      KeepAliveRequestText(target_, connection_->Proxied(), connection_->ConfiguredPort()));
}

void Http1Exchange::OnConnected() {
  if (state_ != State::kConnecting) return;
  result_.connected = true;
  state_ = State::kHead;
  RestartStep();
  SendRequest();
}

void Http1Exchange::OnData(std::string_view bytes) {
  if (state_ != State::kHead && state_ != State::kBody) return;
  result_.answer_began = true;
  RestartStep();
  if (state_ == State::kHead)
    TakeHead(bytes);
  else
    TakeBody(bytes);
}

void Http1Exchange::TakeHead(std::string_view bytes) {
  head_bytes_.append(bytes);
  // One block may hold several heads, such as a 103 directly followed by the 200, so parsing
  // repeats on what is left until a final head or an incomplete one turns up.
  for (;;) {
    std::optional<AnswerHead> head = ReadAnswerHead(head_bytes_);
    if (!head) {
      // The limit is tested only while the head is incomplete; body bytes that came in the same
      // block as a whole head do not count against it.
      if (head_bytes_.size() > kMaxHeadBytes)
        Fail({HeadTooLongText(kMaxHeadBytes), kBrokenBodyNumber});
      return;
    }
    if (head->status >= 100 && head->status <= 199 && head->status != 101) {
      // An interim answer (100 Continue, 103 Early Hints): the final one follows.
      head_bytes_.erase(0, head->size);
      continue;
    }
    // The body's first bytes are copied out before the buffer is cleared, and head->size is read
    // before the head is moved away.
    const std::string rest = head_bytes_.substr(head->size);
    head_bytes_.clear();
    result_.head = std::move(*head);
    const AnswerHead& got = result_.head;
    // The order matters: a status without a body overrules any length or coding in the head, and
    // chunked overrules Content-Length.
    if (HasNoBody(got.status)) {
      framing_ = Framing::kNone;
    } else if (IsChunked(got)) {
      framing_ = Framing::kChunked;
      chunked_ = std::make_unique<ChunkedDecoder>();
    } else if (got.content_length) {
      framing_ = Framing::kLength;
      remaining_ = *got.content_length;
    } else {
      framing_ = Framing::kToClose;
    }
    if ((got.status == 429 || got.status == 503) && options_.honour_retry_after) {
      const std::optional<std::int64_t> wait =
          RetryAfterMs(got.retry_after, options_.max_retry_after_ms);
      // With the clock at 10000 and the deadline at 15000, a wait of 4000 is reported for a retry,
      // but one of 5000 is not and the answer is handed on as usual. A retried answer's body is
      // still read, though dropped, so that its connection can be kept.
      if (wait && (options_.deadline_at_ms <= 0 ||
                   clock_.MonotonicMs() + *wait < options_.deadline_at_ms)) {
        retrying_ = true;
        result_.retry_after_ms = *wait;
      }
    }
    state_ = State::kBody;
    if (!retrying_ && sink_.head) {
      const unsigned generation = generation_;
      sink_.head(got);
      if (generation != generation_) return;
    }
    // Called even when rest is empty: an answer without a body, or with a length of 0, must finish
    // now because no further data may come.
    TakeBody(rest);
    return;
  }
}

// The comparison also catches a sink that cancels and starts anew, where state_ alone would look
// as if the exchange were still running.
bool Http1Exchange::Deliver(std::string_view bytes) {
  if (bytes.empty() || retrying_) return true;
  result_.body_bytes += bytes.size();
  if (!sink_.body) return true;
  const unsigned generation = generation_;
  sink_.body(bytes);
  return generation == generation_;
}

void Http1Exchange::TakeBody(std::string_view bytes) {
  switch (framing_) {
    case Framing::kNone:
      trailing_ = trailing_ || !bytes.empty();
      Succeed();
      return;
    case Framing::kToClose:
      Deliver(bytes);
      return;
    case Framing::kLength: {
      // With 10 bytes remaining and a block of 14, 10 are delivered and the other 4 set trailing_,
      // which keeps the connection from being reused.
      const std::size_t take =
          static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, bytes.size()));
      remaining_ -= take;
      if (!Deliver(bytes.substr(0, take))) return;
      trailing_ = trailing_ || take < bytes.size();
      if (remaining_ == 0) Succeed();
      return;
    }
    case Framing::kChunked: {
      decoded_.clear();
      std::size_t consumed = 0;
      platform::ErrorRecord error;
      const bool fine = chunked_->Decode(bytes, &decoded_, &consumed, &error);
      // What was decoded ahead of a broken chunk still reaches the sink before the failure is
      // reported.
      if (!Deliver(decoded_)) return;
      if (!fine) {
        Fail(error);
        return;
      }
      if (!chunked_->Done()) return;
      trailing_ = trailing_ || consumed < bytes.size();
      Succeed();
      return;
    }
  }
}

void Http1Exchange::OnClosed() {
  if (state_ == State::kConnecting) {
    Fail({"The connection closed before it stood", ECONNABORTED});
    return;
  }
  if (state_ == State::kHead) {
    Fail({result_.answer_began ? "The connection closed inside the answer's head"
                               : "The server closed the connection without answering",
          ECONNABORTED});
    return;
  }
  if (state_ != State::kBody) return;
  platform::ErrorRecord error;
  switch (framing_) {
    case Framing::kToClose:
      Succeed();
      return;
    case Framing::kLength:
      // With a Content-Length of 100 and 40 bytes remaining, the text is given 60 and 100.
      Fail({CutShortText(*result_.head.content_length - remaining_, *result_.head.content_length),
            kCutShortNumber});
      return;
    case Framing::kChunked:
      // The result of Finish is not needed: a complete chunked body would have left kBody already,
      // so a close here is a failure.
      chunked_->Finish(&error);
      Fail(error);
      return;
    case Framing::kNone:
      Succeed();
      return;
  }
}

void Http1Exchange::OnFailed(const platform::ErrorRecord& error) {
  if (state_ != State::kIdle) Fail(error);
}

void Http1Exchange::Succeed() {
  result_.ok = true;
  // A body read to the close, bytes after the body, the head's own terms or a connection no longer
  // open each rule out reuse.
  result_.reusable = framing_ != Framing::kToClose && !trailing_ &&
                     HeadKeepsConnection(result_.head) && connection_->Open();
  End();
}

void Http1Exchange::Fail(platform::ErrorRecord error) {
  if (state_ == State::kIdle) return;
  result_.ok = false;
  result_.reusable = false;
  // A retryable answer whose body then breaks off is an ordinary failure, without a wait.
  result_.retry_after_ms.reset();
  result_.error = std::move(error);
  End();
}

void Http1Exchange::End() {
  state_ = State::kIdle;
  ++generation_;
  step_timer_->Stop();
  deadline_timer_->Stop();
  connection_->SetEvents(nullptr);
  if (!result_.reusable) connection_->Close();
  // Result and callback are moved to locals because done may call Start, which overwrites both
  // members. Nothing of the object is used after the call.
  ExchangeResult result = std::move(result_);
  result_ = {};
  Done done = std::move(done_);
  done_ = nullptr;
  if (done) done(result);
}

}  // namespace vok::net
