/*
 * Fetches one page by giving the pool a request for each hop and streaming the final answer's body
 * into a page file. Start resets the state and calls Submit; the pool then calls back into OnHead,
 * OnBody and OnDone, and a followed redirect makes OnDone submit again. Every ending except Cancel
 * goes through End, which records the outcome, releases the pool's fetch and arms a zero timer, so
 * that Deliver calls the caller back from an event. A fetch_id_ of 0 means the pool has nothing to
 * cancel, and page_ is set only while a file is being written.
 */
#include "run/pooled_link.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/socket.h"

namespace vok::run {

bool PooledDeadline(platform::Clock& clock, std::int64_t deadline_at_ms, const std::string& text,
                    FetchRequest* request) {
  if (deadline_at_ms <= 0) return true;
  const std::int64_t left = deadline_at_ms - clock.MonotonicMs();
  // Exactly 0 ms left already counts as passed, and request is then left untouched.
  if (left <= 0) return false;
  // The clamp keeps the value within int: 5000 ms left goes through unchanged, anything above
  // 1073741824 is cut to that.
  request->deadline_ms = static_cast<int>(std::min<std::int64_t>(left, 1 << 30));
  request->deadline_text = text;
  return true;
}

net::AnswerHead PooledBodyHead(const net::AnswerHead& head) {
  net::AnswerHead body_head = head;
  // Tested before the coding is cleared below, since the coding decides whether the length goes: a
  // length of 500 stays when it stands alone.
  if (!body_head.transfer_encoding.empty()) body_head.content_length.reset();
  body_head.transfer_encoding.clear();
  return body_head;
}

PooledLink::PooledLink(FetchPool& pool, platform::Clock& clock, platform::TimerSource& timers)
    : pool_(pool), clock_(clock), done_timer_(timers.MakeTimer([this] { Deliver(); })) {}

PooledLink::~PooledLink() { Cancel(); }

void PooledLink::Start(const net::RequestTarget& target, std::string address, Rules rules,
                       Done done) {
  // An earlier fetch must go first, or its callbacks and pending timer would act on the state set
  // below.
  Cancel();
  target_ = target;
  rules_ = std::move(rules);
  done_ = std::move(done);
  redirects_ = 0;
  result_ = Result();
  result_.address = std::move(address);
  // Fixed once for all hops: 30000 ms started at clock 1000 ends at 31000, so a redirect submitted
  // at 11000 has 20000 left.
  deadline_at_ms_ = rules_.deadline_ms > 0 ? clock_.MonotonicMs() + rules_.deadline_ms : 0;
  running_ = true;
  Submit();
}

void PooledLink::Cancel() {
  if (fetch_id_ != 0) pool_.Cancel(fetch_id_);
  fetch_id_ = 0;
  if (page_) {
    platform::ErrorRecord ignored;
    page_->Discard(&ignored);
    page_.reset();
  }
  // A result that End has queued but Deliver has not yet handed over is dropped here as well.
  done_timer_->Stop();
  running_ = false;
}

void PooledLink::Submit() {
  // Cleared for each hop, or the final answer's body would be dropped and OnDone would hop again.
  redirecting_ = false;
  FetchRequest request;
  request.target = target_;
  request.step_timeout_ms = rules_.timeout_ms;
  if (!PooledDeadline(clock_, deadline_at_ms_, rules_.deadline_text, &request)) {
    End(PageFetch::Outcome::kRequestFailed,
        platform::ErrorRecord{rules_.deadline_text, platform::kTimedOutNumber});
    return;
  }
  request.sink.head = [this](const net::AnswerHead& head) { OnHead(head); };
  request.sink.body = [this](std::string_view bytes) { OnBody(bytes); };
  request.done = [this](net::ExchangeResult& result) { OnDone(result); };
  fetch_id_ = pool_.Submit(std::move(request));
}

void PooledLink::OnHead(const net::AnswerHead& head) {
  if (const std::optional<std::string> location = net::RedirectLocation(head);
      location && rules_.follow_redirects) {
    redirecting_ = true;
    // Only remembered here; OnDone makes the hop once this fetch has ended.
    location_ = *location;
    return;
  }
  result_.head = head;
  result_.type = output::PageFileTypeOf(head);
  output::PageRequest page = rules_.page;
  page.url = result_.address;
  page.modern = true;
  page.link_back = result_.type.html;
  page.head = PooledBodyHead(head);
  page_ = std::make_unique<output::PageStream>();
  platform::ErrorRecord error;
  if (!page_->Open(page, &error)) {
    // With page_ gone, OnBody ignores any further bytes.
    page_.reset();
    End(PageFetch::Outcome::kRequestFailed, std::move(error));
  }
}

void PooledLink::OnBody(std::string_view bytes) {
  if (redirecting_ || !page_) return;
  if (page_->Take(bytes)) {
    page_->HandOver();
    return;
  }
  platform::ErrorRecord error;
  if (page_->failed()) {
    page_->Discard(&error);
    page_.reset();
    End(PageFetch::Outcome::kRequestFailed, std::move(error));
  } else if (page_->full()) {
    // Nothing more could be stored: the rest is not read.
    const bool stored = page_->Close(&error);
    page_.reset();
    End(stored ? PageFetch::Outcome::kDone : PageFetch::Outcome::kRequestFailed, std::move(error));
  }
  // Otherwise the body has ended by its framing, and the fetch ends with it.
}

void PooledLink::OnDone(net::ExchangeResult& result) {
  // Cleared first, so that End does not cancel a fetch that is already over.
  fetch_id_ = 0;
  if (!running_) return;
  if (!result.ok) {
    if (page_) {
      platform::ErrorRecord ignored;
      page_->Discard(&ignored);
      page_.reset();
    }
    End(result.connected ? PageFetch::Outcome::kRequestFailed : PageFetch::Outcome::kConnectFailed,
        std::move(result.error));
    return;
  }
  if (redirecting_) {
    platform::ErrorRecord error;
    // kDone here means that the hop may be made, not that the page is finished. The count passed
    // is of redirects already followed, 0 for the first, and target_ and the address are updated
    // for the next Submit.
    const PageFetch::Outcome hop = RedirectHop(location_, redirects_++, rules_.on_redirect,
                                               &target_, &result_.address, &error);
    if (hop == PageFetch::Outcome::kDone)
      Submit();
    else
      End(hop, std::move(error));
    return;
  }
  platform::ErrorRecord error;
  // An answer that ends with no page open counts as a failed request.
  const bool stored = page_ && page_->Close(&error);
  page_.reset();
  End(stored ? PageFetch::Outcome::kDone : PageFetch::Outcome::kRequestFailed, std::move(error));
}

void PooledLink::End(PageFetch::Outcome outcome, platform::ErrorRecord error) {
  result_.outcome = outcome;
  result_.error = std::move(error);
  // From inside the fetch's own calls, the pool lets it go at once.
  if (fetch_id_ != 0) pool_.Cancel(fetch_id_);
  fetch_id_ = 0;
  done_timer_->Start(0);
}

void PooledLink::Deliver() {
  if (!running_) return;
  // Cleared before the call, so running() is already false inside done.
  running_ = false;
  if (done_) done_(result_);
}

}  // namespace vok::run
