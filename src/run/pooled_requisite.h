#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/web_request.h"
#include "offline/single_page.h"
#include "output/page_body.h"
#include "platform/clock.h"
#include "platform/message_log.h"
#include "platform/timer.h"
#include "run/fetch_pool.h"

namespace vok::run {

// One requisite of a page made one file (an image, a stylesheet, a font)
// fetched through a FetchPool by the rules FetchRequisite keeps over the
// transport: a modern request, its redirects followed at once (each a
// fetch of its own under the requisite's one deadline, at most
// net::kMaxRedirects), the body held in memory with its codings undone, at
// most max_bytes + 1 bytes of it, and an answer whose status is not 2xx,
// like every failure, a requisite not fetched with the reason in the words
// FetchRequisite gives. The check of where its connections may go is the
// pool's connections' own.
//
// Must live on the pool's thread and outlive its fetch; the pool, the
// clock, the timers and the log must outlive it.
class PooledRequisite {
 public:
  struct Rules {
    int timeout_ms = 0;  // of every step
    // The requisite's deadline from its start, and its text; none when 0.
    int deadline_ms = 0;
    std::string deadline_text;
    std::size_t max_bytes = 0;
  };
  using Done = std::function<void(offline::FetchedRequisite& fetched)>;

  PooledRequisite(FetchPool& pool, platform::Clock& clock, platform::TimerSource& timers,
                  platform::MessageLog& log);
  // Cancels a fetch still running.
  ~PooledRequisite();

  PooledRequisite(const PooledRequisite&) = delete;
  PooledRequisite& operator=(const PooledRequisite&) = delete;

  // Asks for the requisite at address. done is called once, from an
  // event, never from inside Start.
  void Start(const std::string& address, Rules rules, Done done);

  // Drops the fetch (Skip, Stop): done is not called. Harmless when none
  // runs.
  void Cancel();

  bool running() const { return running_; }
  // Why a fetch that a Stop or Skip ends now was not fetched, in the words
  // FetchRequisite gives when its transport's operation is cancelled: in
  // its body, or before (its connect is not told apart from its request).
  std::string CancelledReason() const;

 private:
  void Submit();
  void OnHead(const net::AnswerHead& head);
  void OnBody(std::string_view bytes);
  void OnDone(net::ExchangeResult& result);
  // Follows the redirect whose head came last.
  void Redirect();
  // Ends the requisite not fetched, for reason.
  void Fail(std::string reason);
  // Ends the requisite; done follows from the next event.
  void End();
  void Deliver();

  FetchPool& pool_;
  platform::Clock& clock_;
  platform::MessageLog& log_;
  std::unique_ptr<platform::Timer> done_timer_;
  std::unique_ptr<platform::Timer> redirect_timer_;
  Rules rules_;
  Done done_;
  net::RequestTarget target_;
  std::string address_;
  int redirects_ = 0;
  std::int64_t deadline_at_ms_ = 0;
  int fetch_id_ = 0;
  bool running_ = false;
  bool ended_ = false;
  bool head_seen_ = false;  // the final answer's head came
  std::string location_;
  output::PageBody body_;
  offline::FetchedRequisite fetched_;
};

}  // namespace vok::run
