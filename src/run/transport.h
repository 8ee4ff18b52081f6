#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/answer_buffer.h"
#include "platform/block_receiver.h"
#include "platform/clock.h"
#include "platform/error_record.h"
#include "platform/socket.h"
#include "run/local_targets.h"

namespace vok::run {

// The system's only network component: one connection at a time over a
// platform socket, one request per connection (its text is built by
// net::RequestText), answers read until the server closes. Every operation blocks the caller until
// it is done, failed, timed out or cancelled, while the event loop keeps running. Failures return
// false and leave the socket layer's error in LastError().
class Transport : public platform::BlockReceiver {
 public:
  static constexpr std::size_t kBlockSize = 4096;
  // The most bytes ReceiveAll takes from the socket at a time.
  static constexpr std::size_t kAnswerChunk = 1024u * 1024u;
  // The bound on an answer held whole, and the largest bound a setting may
  // give (2 GiB): no result page comes near it, and address space for it is
  // at hand wherever the program runs.
  static constexpr std::size_t kDefaultMaxAnswerBytes = 256u * 1024u * 1024u;
  static constexpr std::size_t kLargestMaxAnswerBytes = 2048u * 1024u * 1024u;
  // Whether bytes may bound an answer: 1 to kLargestMaxAnswerBytes.
  static constexpr bool IsMaxAnswerBytes(std::size_t bytes) {
    return bytes >= 1 && bytes <= kLargestMaxAnswerBytes;
  }

  explicit Transport(platform::Socket& socket);

  // The most bytes ReceiveHead reads while it looks for the end of a header.
  static constexpr std::size_t kMaxHeadBytes = 64u * 1024u;

  // Opens a connection to port of host (by default the socket's configured
  // port, or 443 over TLS); over TLS when tls is set.
  bool ConnectHost(const std::string& host, int timeout_ms, int port = platform::kConfiguredPort,
                   bool tls = false);
  // Whether the open connection goes to a proxy that wants absolute
  // addresses, and the port of a connection that names none (the socket's).
  bool Proxied() const { return socket_.Proxied(); }
  int ConfiguredPort() const { return socket_.ConfiguredPort(); }
  // Sends request_line (a request line, or a request line and its header
  // lines) followed by CR LF CR LF.
  bool SendRequest(const std::string& request_line, int timeout_ms);
  // Reads until the server closes, then closes the connection. The answer is
  // held whole but bounded by max_answer_bytes: past it the receive fails.
  // Memory is taken as the bytes arrive, whatever the server announces, so
  // the answer never holds more than the bound and a small step beside it.
  // On failure *answer is empty and holds no memory.
  bool ReceiveAll(int timeout_ms, platform::AnswerBuffer* answer);

  // Reads the beginning of the answer until its head has ended
  // (net::HeadEnd), the server has closed or kMaxHeadBytes have come, with the timeout of
  // every later receive; *head gets the bytes read, which the following
  // ReceiveBlock calls hand out again, in blocks, before they read on. For a
  // reader that must see the status of an answer before it stores it.
  bool ReceiveHead(int timeout_ms, std::string* head);

  // BlockReceiver.
  void SetTimeout(int timeout_ms) override;
  bool ReceiveBlock(std::string* block, platform::ErrorRecord* error) override;
  void CloseConnection() override;
  void SetBeforeWait(std::function<void()> hook) override {
    socket_.SetBeforeWait(std::move(hook));
  }

  // The AddressCheck of the socket's connections from now on
  // (platform::Socket::SetAddressCheck); none when empty.
  void SetAddressCheck(platform::Socket::AddressCheck check) {
    socket_.SetAddressCheck(std::move(check));
  }
  // Whether the runs over this transport let links lead to local addresses
  // (LocalTargets); kByRequests unless set.
  void set_local_targets(LocalTargets setting) { local_targets_ = setting; }
  LocalTargets local_targets() const { return local_targets_; }

  // Makes the operation in progress fail at once; nothing when none is.
  void CancelOperation();
  // While armed, every operation fails at once as if cancelled (a Stop that
  // came between two operations must not be lost). Disarmed by the run.
  void SetCancelArmed(bool armed);
  // Cancels the open connection, if any, before the program ends.
  void ShutDown();

  // A bound outside 1 to kLargestMaxAnswerBytes is taken as the nearest
  // one inside: the settings refuse such bounds before they come here.
  void set_max_answer_bytes(std::size_t bytes) {
    max_answer_bytes_ = bytes < 1                        ? 1
                        : bytes > kLargestMaxAnswerBytes ? kLargestMaxAnswerBytes
                                                         : bytes;
  }
  std::size_t max_answer_bytes() const { return max_answer_bytes_; }

  // Bounds one exchange in all, from the start of its ConnectHost to its
  // last receive, to deadline_ms on clock's monotonic time (clock must
  // outlive the transport); 0 for no bound. The timeouts bound each step
  // alone, so without it a server that drips a byte now and then holds an
  // exchange as long as it likes. A step waits at most for what is left,
  // and fails as a time-out does once the deadline has passed, with
  // DeadlineText() in LastError() (or the receive's error).
  void SetDeadline(int deadline_ms, platform::Clock& clock);
  // Makes the next ConnectHost go on with the exchange in progress rather
  // than start one: the hops of a redirected request share its deadline.
  void KeepExchange();
  const std::string& DeadlineText() const { return deadline_text_; }
  int deadline_ms() const { return deadline_ms_; }

  platform::ErrorRecord& LastError() { return last_error_; }
  const platform::ErrorRecord& LastError() const { return last_error_; }

 private:
  bool FailIfArmed(platform::ErrorRecord* error);
  // The timeout of the exchange's next step: timeout_ms, cut to what is
  // left of the deadline (*cut then tells). False, with the deadline's
  // error in *error, when nothing is left.
  bool StepTimeout(int timeout_ms, int* step_ms, bool* cut, platform::ErrorRecord* error);
  // After a failed step: a time-out of a step that the deadline cut is the
  // deadline's.
  void BlameDeadline(bool cut, platform::ErrorRecord* error) const;
  // One receive from the socket under the receive timeout and the deadline.
  bool ReceiveFromSocket(std::string* block, platform::ErrorRecord* error);

  platform::Socket& socket_;
  platform::ErrorRecord last_error_;
  int receive_timeout_ms_ = 0;
  bool cancel_armed_ = false;
  std::size_t max_answer_bytes_ = kDefaultMaxAnswerBytes;
  int deadline_ms_ = 0;
  platform::Clock* clock_ = nullptr;
  std::int64_t exchange_start_ms_ = 0;
  std::string deadline_text_;
  bool keep_exchange_ = false;
  LocalTargets local_targets_ = LocalTargets::kByRequests;
  // What ReceiveHead read and ReceiveBlock has not handed out again yet:
  // replay_ from replayed_ on. Emptied with the connection.
  std::string replay_;
  std::size_t replayed_ = 0;
};

}  // namespace vok::run
