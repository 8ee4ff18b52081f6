#pragma once

#include <functional>
#include <string>

#include "net/answer_head.h"
#include "net/web_request.h"
#include "platform/answer_buffer.h"
#include "platform/message_log.h"
#include "run/transport.h"

namespace vok::run {

// One page asked for over a transport: the connect, the request (classic or
// modern, in the form a proxy wants when the connection goes to one), and
// for a modern request its redirects, each a new connection under the
// exchange's one deadline (Transport::SetDeadline), at most
// net::kMaxRedirects of them. What it read and where it went are the
// object's own; it leaves nothing in the transport but the open
// connection, the exchange's deadline and the reason of a failure, and
// holds no state elsewhere, so one fetcher per transport can run beside
// another.
//
// Contract: Fetch runs one page from start to end, while the caller's event
// loop keeps running inside the transport's waits. The transport, the log
// and the hooks must outlive the fetcher. A Stop or Skip cancels the
// transport's operation from inside a wait; the fetch then fails like any
// other failed step.
class PageFetch {
 public:
  enum class Outcome {
    kDone,           // the answer (or its head) is in; the connection may be open
    kConnectFailed,  // no connection could be made
    kRequestFailed,  // the request, the answer or a redirect failed
  };
  // How much of each answer the fetch reads.
  enum class Read {
    // All of it into an AnswerBuffer, bounded by the transport's
    // max_answer_bytes, the connection closed after it (a result page).
    kWhole,
    // The head alone (Transport::ReceiveHead), which the transport hands
    // out again with the body. The connection stays open for the caller,
    // which reads the body from the transport (a linked page). A head that
    // has not ended within Transport::kMaxHeadBytes fails the fetch.
    kHead,
  };
  struct Rules {
    bool modern = false;  // a modern request: Host, User-Agent, redirects followed
    int timeout_ms = 0;   // of every step
    Read read = Read::kWhole;
    // Called once the first connection stands, and with the absolute
    // address of every redirect before it is asked for (without a user
    // name and password, which end the fetch); none when empty.
    std::function<void()> on_connected;
    // Called once the first request has gone out, while its answer is on
    // its way; none when empty.
    std::function<void()> on_sent;
    std::function<void(const std::string& address)> on_redirect;
    // Judges every address the fetch connects to, its redirects' too
    // (platform::Socket::AddressCheck); none when empty.
    platform::Socket::AddressCheck address_check;
  };

  // transport and log must outlive the fetcher.
  PageFetch(Transport& transport, platform::MessageLog& log);

  // Asks for target, whose absolute address is address (the link as a
  // result page gave it, which names the page until a redirect), by rules;
  // *answer gets the whole answer for Read::kWhole (nothing is written to it
  // otherwise). On failure the reason is in the
  // transport's LastError(), unless the target had no host at all: that one
  // logs "Internal error - hostname is null" and leaves LastError() alone.
  // The connection of a failure is left to the caller to close.
  Outcome Fetch(const net::RequestTarget& target, std::string address, const Rules& rules,
                platform::AnswerBuffer* answer = nullptr);

  // Where the latest fetch asked at last, after its redirects: the target
  // and its absolute address.
  const net::RequestTarget& target() const { return target_; }
  const std::string& address() const { return address_; }
  // The head of the latest answer (status, Location, Content-Type,
  // Content-Length, codings), of a classic request too, which follows no
  // redirect; empty (status 0) when the head never ended, which has_head()
  // tells.
  const net::AnswerHead& head() const { return head_; }
  bool has_head() const { return has_head_; }

 private:
  // Closes the connection and makes target_ and address_ those of the
  // redirect to location (RedirectHop), the reason of a failure in the
  // transport's LastError().
  Outcome FollowRedirect(const std::string& location, int redirects, const Rules& rules);

  Transport& transport_;
  platform::MessageLog& log_;
  net::RequestTarget target_;
  std::string address_;
  net::AnswerHead head_;
  bool has_head_ = false;
};

// Where a redirect to location leads from *address, the redirects-th so
// far: kDone with *target and *address those of the redirect, told to
// on_redirect (when set) before it is asked for. Otherwise the failure,
// with the reason in *error: kRequestFailed past net::kMaxRedirects
// redirects and for a place no request can go, kConnectFailed for an
// address with a user name and password (told to on_redirect without
// them), which is never asked for.
PageFetch::Outcome RedirectHop(const std::string& location, int redirects,
                               const std::function<void(const std::string&)>& on_redirect,
                               net::RequestTarget* target, std::string* address,
                               platform::ErrorRecord* error);

// The target of a link of a result page: for a modern request that of its
// absolute address (net::TargetOfAddress), for a classic one its host part
// (net::GetMachine) split by net::SplitHostPort and its path (net::GetUri).
// False, with the reason in *error, for a link no request can go to and for
// one with a user name and password (net::HasUserInfo), which are
// never sent: such a link is not asked for at all.
bool LinkTarget(const std::string& link, bool modern, platform::MessageLog& log,
                net::RequestTarget* target, platform::ErrorRecord* error);

}  // namespace vok::run
