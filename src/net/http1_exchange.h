#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "net/answer_head.h"
#include "net/chunked_decoder.h"
#include "net/web_request.h"
#include "platform/async_connection.h"
#include "platform/clock.h"
#include "platform/error_record.h"
#include "platform/timer.h"

namespace vok::net {

// The bounds and time of one exchange.
struct ExchangeOptions {
  // The most ms one step may take: the connect with its handshake, and the
  // wait for each block of the answer. 0 or less: no limit.
  int step_timeout_ms = 30000;
  // When the page's time is up, on the exchange's clock, and the text that
  // then fails it (DeadlineText); none when 0.
  std::int64_t deadline_at_ms = 0;
  std::string deadline_text;
  // A 429 or 503 with a Retry-After that ends before the deadline is not
  // handed on but reported as a wait to make (ExchangeResult::retry_after_ms).
  bool honour_retry_after = true;
  // The longest Retry-After waited for without a deadline.
  std::int64_t max_retry_after_ms = 120000;
};

// Where the answer goes as it arrives, so that a page streams to its file.
// Either call may Cancel() the exchange (a page file that failed).
struct ExchangeSink {
  // The final answer's head (never an interim 1xx one).
  std::function<void(const AnswerHead& head)> head;
  // The body's bytes, the transfer coding (chunked) removed; content
  // codings are left to the sink.
  std::function<void(std::string_view bytes)> body;
};

// How an exchange ended.
struct ExchangeResult {
  bool ok = false;
  platform::ErrorRecord error;  // when not ok
  AnswerHead head;              // the final answer's, when one came
  // The connection is open and may carry the next request.
  bool reusable = false;
  // The connection stood (it was open already, or its connect and
  // handshake were done): a failure without it is one of connecting.
  bool connected = false;
  // A byte of an answer came. A kept-alive connection that the server had
  // closed fails without one, and the request may go again on a new one.
  bool answer_began = false;
  // ok, and the answer was a 429 or 503 whose Retry-After asks for this
  // wait, which ends before the deadline: nothing of it was handed on.
  std::optional<std::int64_t> retry_after_ms;
  // Body bytes handed on.
  std::uint64_t body_bytes = 0;
};

// One GET over HTTP/1.1 on a connection, as a state machine that the
// connection's events and two timers move on: connect (unless the
// connection is open already, kept from an earlier exchange), send the
// request (KeepAliveRequestText), read the head (ReadAnswerHead; interim
// 1xx answers are skipped), then the body by its Content-Length, chunked
// (ChunkedDecoder: extensions and trailers checked and dropped; a malformed
// chunk fails with its reason), or to the close. No call waits: Start
// returns at once and the result comes through done, from an event.
//
// The connection stays reusable only when the head keeps it
// (HeadKeepsConnection), the body was framed by its length or chunks, and
// nothing came after it; otherwise the exchange closes it before done.
//
// The connection and the exchange's clock and timers must outlive it.
class Http1Exchange : private platform::ConnectionEvents {
 public:
  // The longest head taken: no header section of a sound server comes
  // near it, and without it a server could fill memory with one.
  static constexpr std::size_t kMaxHeadBytes = 64 * 1024;

  using Done = std::function<void(ExchangeResult& result)>;

  Http1Exchange(platform::Clock& clock, platform::TimerSource& timers);
  ~Http1Exchange() override;

  Http1Exchange(const Http1Exchange&) = delete;
  Http1Exchange& operator=(const Http1Exchange&) = delete;

  // Starts the GET of target on connection. done is called once, from an
  // event, never from inside Start; it may start another exchange on the
  // same object, but must not destroy it.
  void Start(platform::AsyncConnection& connection, const RequestTarget& target,
             ExchangeOptions options, ExchangeSink sink, Done done);

  // Ends the exchange at once and closes its connection; done is not
  // called. Harmless when none is running.
  void Cancel();

  bool Running() const { return state_ != State::kIdle; }

 private:
  enum class State { kIdle, kConnecting, kHead, kBody };
  enum class Framing { kLength, kChunked, kToClose, kNone };

  void OnConnected() override;
  void OnData(std::string_view bytes) override;
  void OnClosed() override;
  void OnFailed(const platform::ErrorRecord& error) override;

  void SendRequest();
  // Takes bytes of the head; moves on to the body once it has ended.
  void TakeHead(std::string_view bytes);
  void TakeBody(std::string_view bytes);
  // Hands bytes on, unless the answer is one to retry; false when a sink
  // call ended the exchange.
  bool Deliver(std::string_view bytes);
  void RestartStep();
  void Succeed();
  void Fail(platform::ErrorRecord error);
  // Leaves the connection and the timers and calls done.
  void End();

  platform::Clock& clock_;
  std::unique_ptr<platform::Timer> step_timer_;
  std::unique_ptr<platform::Timer> deadline_timer_;
  platform::AsyncConnection* connection_ = nullptr;
  RequestTarget target_;
  ExchangeOptions options_;
  ExchangeSink sink_;
  Done done_;
  State state_ = State::kIdle;
  unsigned generation_ = 0;  // moves on at every start and end
  std::string head_bytes_;
  Framing framing_ = Framing::kNone;
  std::uint64_t remaining_ = 0;
  std::unique_ptr<ChunkedDecoder> chunked_;
  std::string decoded_;
  bool retrying_ = false;  // the answer is one to retry: its body is dropped
  bool trailing_ = false;  // bytes came after the body
  ExchangeResult result_;
};

}  // namespace vok::net
