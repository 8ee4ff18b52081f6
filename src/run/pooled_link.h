#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/answer_head.h"
#include "net/web_request.h"
#include "output/page_receiver.h"
#include "output/page_stream.h"
#include "output/page_type.h"
#include "platform/clock.h"
#include "platform/error_record.h"
#include "platform/timer.h"
#include "run/fetch_pool.h"
#include "run/page_fetch.h"

namespace vok::run {

// Sets request's deadline to what is left of the one ending at deadline_at_ms
// on clock (none when 0), with its text: the hops of a redirected fetch
// share one. False when it has passed.
bool PooledDeadline(platform::Clock& clock, std::int64_t deadline_at_ms, const std::string& text,
                    FetchRequest* request);

// The head the body of an answer the pool hands on is read by: the pool
// has undone the transfer coding, and a length beside one does not count.
net::AnswerHead PooledBodyHead(const net::AnswerHead& head);

// One linked page fetched through a FetchPool, the way PageFetch and the
// page receiver fetch one over the transport with a modern request: its
// redirects followed (each a fetch of its own under the page's one
// deadline, at most net::kMaxRedirects), and the final answer's body
// streamed into a file of its own (output::PageStream) under the name it is
// given, a temporary one that the run renames at the link's turn.
//
// Must live on the pool's thread and outlive its fetch; the pool, the
// clock and the timers must outlive it.
class PooledLink {
 public:
  struct Rules {
    int timeout_ms = 0;  // of every step
    // The page's deadline from its first request, and its text; none when 0.
    int deadline_ms = 0;
    std::string deadline_text;
    // The page file to write (file_name, the link back, the byte limit);
    // its url, head and link_back are set from the final answer.
    output::PageRequest page;
    // A redirect is followed, as a modern request follows it; otherwise it
    // is stored as the page it is, as a classic request stores it.
    bool follow_redirects = true;
    // Hears the absolute address of every redirect before it is asked for.
    std::function<void(const std::string& address)> on_redirect;
  };

  // How the page ended.
  struct Result {
    PageFetch::Outcome outcome = PageFetch::Outcome::kRequestFailed;
    platform::ErrorRecord error;  // when not kDone
    std::string address;          // where it was found in the end
    net::AnswerHead head;         // the final answer's
    output::PageFileType type;    // what its file is named for
  };
  using Done = std::function<void(Result& result)>;

  PooledLink(FetchPool& pool, platform::Clock& clock, platform::TimerSource& timers);
  // Cancels a fetch still running.
  ~PooledLink();

  PooledLink(const PooledLink&) = delete;
  PooledLink& operator=(const PooledLink&) = delete;

  // Asks for target, whose absolute address is address. done is called
  // once, from an event, never from inside Start; on kDone the page stands
  // in rules.page.file_name, otherwise no file is left.
  void Start(const net::RequestTarget& target, std::string address, Rules rules, Done done);

  // Drops the fetch (Skip, Stop): nothing is asked for any more, the file
  // is removed and done is not called. Harmless when none runs.
  void Cancel();

  bool running() const { return running_; }

 private:
  void Submit();
  void OnHead(const net::AnswerHead& head);
  void OnBody(std::string_view bytes);
  void OnDone(net::ExchangeResult& result);
  // Ends the page with result; done follows from the next event.
  void End(PageFetch::Outcome outcome, platform::ErrorRecord error);
  void Deliver();

  FetchPool& pool_;
  platform::Clock& clock_;
  std::unique_ptr<platform::Timer> done_timer_;
  Rules rules_;
  Done done_;
  net::RequestTarget target_;
  int redirects_ = 0;
  std::int64_t deadline_at_ms_ = 0;
  int fetch_id_ = 0;
  bool running_ = false;
  // The answer at hand redirects: its body is dropped.
  bool redirecting_ = false;
  std::string location_;
  std::unique_ptr<output::PageStream> page_;
  Result result_;
};

}  // namespace vok::run
