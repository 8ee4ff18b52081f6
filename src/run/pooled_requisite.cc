/*
 * Fetches one requisite into memory, with a pool request for each hop and the body decoded through
 * body_ into fetched_. A redirect is followed as soon as its head arrives: OnHead drops that fetch
 * and a zero timer runs Redirect, which submits the next one. Success calls End directly and
 * failures reach it through Fail; End arms the timer by which Deliver calls the caller back.
 * Between End and Deliver running_ is still true, so ended_ is what makes late callbacks return
 * without changing the result.
 */
#include "run/pooled_requisite.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "net/answer_head.h"
#include "platform/socket.h"
#include "run/page_fetch.h"
#include "run/pooled_link.h"

namespace vok::run {

PooledRequisite::PooledRequisite(FetchPool& pool, platform::Clock& clock,
                                 platform::TimerSource& timers, platform::MessageLog& log)
    : pool_(pool),
      clock_(clock),
      log_(log),
      done_timer_(timers.MakeTimer([this] { Deliver(); })),
      redirect_timer_(timers.MakeTimer([this] { Redirect(); })) {}

PooledRequisite::~PooledRequisite() { Cancel(); }

void PooledRequisite::Start(const std::string& address, Rules rules, Done done) {
  Cancel();
  rules_ = std::move(rules);
  done_ = std::move(done);
  address_ = address;
  redirects_ = 0;
  fetched_ = offline::FetchedRequisite();
  // Both flags are set before LinkTarget is tried, because its failure goes through Fail, which
  // sets ended_, and Deliver does nothing unless running_ is true.
  ended_ = false;
  running_ = true;
  deadline_at_ms_ = rules_.deadline_ms > 0 ? clock_.MonotonicMs() + rules_.deadline_ms : 0;
  platform::ErrorRecord error;
  if (!LinkTarget(address_, true, log_, &target_, &error)) {
    Fail(error.text);
    return;
  }
  Submit();
}

void PooledRequisite::Cancel() {
  if (fetch_id_ != 0) pool_.Cancel(fetch_id_);
  fetch_id_ = 0;
  done_timer_->Stop();
  // While a redirect waits for its timer fetch_id_ is 0, so cancelling in the pool alone would let
  // the next hop start.
  redirect_timer_->Stop();
  running_ = false;
}

std::string PooledRequisite::CancelledReason() const {
  const std::string cancelled = platform::kSocketCancelledText;
  return head_seen_ ? cancelled : "Failed to get it: " + cancelled;
}

void PooledRequisite::Submit() {
  head_seen_ = false;
  location_.clear();
  FetchRequest request;
  request.target = target_;
  request.step_timeout_ms = rules_.timeout_ms;
  if (!PooledDeadline(clock_, deadline_at_ms_, rules_.deadline_text, &request)) {
    Fail("Failed to connect: " + rules_.deadline_text);
    return;
  }
  request.sink.head = [this](const net::AnswerHead& head) { OnHead(head); };
  request.sink.body = [this](std::string_view bytes) { OnBody(bytes); };
  request.done = [this](net::ExchangeResult& result) { OnDone(result); };
  fetch_id_ = pool_.Submit(std::move(request));
}

void PooledRequisite::OnHead(const net::AnswerHead& head) {
  if (ended_) return;
  if (const std::optional<std::string> location = net::RedirectLocation(head)) {
    // As over the transport: the redirect's body is not read, and its
    // connection goes.
    location_ = *location;
    pool_.Cancel(fetch_id_);
    // Cleared so that neither Cancel nor End cancels this fetch again; the timer then puts the
    // next Submit outside the pool's head callback.
    fetch_id_ = 0;
    redirect_timer_->Start(0);
    return;
  }
  head_seen_ = true;
  // A 3xx answer for which RedirectLocation gives nothing also ends here as not fetched.
  if (head.status < 200 || head.status > 299) {
    Fail("Answered " + head.status_line);
    return;
  }
  fetched_.content_type = head.content_type;
  body_ = output::PageBody();
  platform::ErrorRecord error;
  if (!body_.Begin(PooledBodyHead(head), true, &error)) Fail(error.text);
}

void PooledRequisite::OnBody(std::string_view bytes) {
  if (ended_ || !head_seen_) return;
  platform::ErrorRecord error;
  // With max_bytes 1000 and 900 bytes held, room is 101, enough to reach 1001 and show the excess.
  // The subtraction does not wrap as long as Take keeps to room, since passing the bound ends the
  // fetch below.
  const std::size_t room = rules_.max_bytes + 1 - fetched_.bytes.size();
  if (!body_.Take(bytes, room, &fetched_.bytes, &error)) {
    Fail(error.text);
    return;
  }
  // One byte past the bound is enough to tell: the rest is not read.
  if (fetched_.bytes.size() > rules_.max_bytes) {
    // A requisite that is too large still counts as fetched; its size of more than max_bytes is
    // what tells the caller. Finish is not asked, as the body was left midway.
    fetched_.ok = true;
    End();
  }
}

void PooledRequisite::OnDone(net::ExchangeResult& result) {
  fetch_id_ = 0;
  if (ended_ || !running_) return;
  if (!result.ok) {
    // Failed before its connection stood, before its head, or in its body.
    Fail(!result.connected ? "Failed to connect: " + result.error.text
         : !head_seen_     ? "Failed to get it: " + result.error.text
                           : result.error.text);
    return;
  }
  platform::ErrorRecord error;
  if (!head_seen_) {
    Fail("Answered without a head");
  } else if (!body_.Finish(&error)) {
    Fail(error.text);
  } else {
    fetched_.ok = true;
    End();
  }
}

void PooledRequisite::Redirect() {
  if (ended_ || !running_) return;
  platform::ErrorRecord error;
  const PageFetch::Outcome hop =
      RedirectHop(location_, redirects_++, nullptr, &target_, &address_, &error);
  if (hop == PageFetch::Outcome::kDone) {
    Submit();
  } else {
    Fail(
        (hop == PageFetch::Outcome::kConnectFailed ? "Failed to connect: " : "Failed to get it: ") +
        error.text);
  }
}

void PooledRequisite::Fail(std::string reason) {
  // Starting afresh discards partial bytes and the content type, so a failure carries only its
  // reason.
  fetched_ = offline::FetchedRequisite();
  fetched_.reason = std::move(reason);
  End();
}

void PooledRequisite::End() {
  // Set before the pool is called, so that a callback made from within Cancel returns at once.
  ended_ = true;
  // From inside the fetch's own calls, the pool lets it go at once.
  if (fetch_id_ != 0) pool_.Cancel(fetch_id_);
  fetch_id_ = 0;
  done_timer_->Start(0);
}

void PooledRequisite::Deliver() {
  if (!running_) return;
  running_ = false;
  if (done_) done_(fetched_);
}

}  // namespace vok::run
