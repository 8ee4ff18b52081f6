#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "offline/single_page.h"
#include "platform/clock.h"
#include "platform/event_pump.h"
#include "platform/message_log.h"
#include "platform/timer.h"
#include "run/fetch_pool.h"
#include "run/pooled_requisite.h"

namespace vok::run {

// Fetches the requisites of a page made one file several at a time
// through a FetchPool, while the page takes them one at a time in its
// order: asked for the requisite the page names now, it sets that one
// going together with those the page names after it (SinglePage::Upcoming),
// at most window of them fetching or fetched and not yet asked for, so
// that what it holds stays bounded; then runs the event loop until the one
// asked for is in. The answers are those PooledRequisite gives, so a page
// comes out as it does with its requisites fetched one after another.
//
// Never waits but in the event pump's waits; a Stop or Skip (halted) ends
// the wait at once and cancels everything in flight. Must live on the
// pool's thread; the pool, the clock, the timers, the pump and the log
// must outlive it.
class RequisitePrefetch {
 public:
  RequisitePrefetch(FetchPool& pool, platform::Clock& clock, platform::TimerSource& timers,
                    platform::EventPump& events, platform::MessageLog& log,
                    PooledRequisite::Rules rules, std::size_t window);
  // Cancels what is still fetching.
  ~RequisitePrefetch();

  RequisitePrefetch(const RequisitePrefetch&) = delete;
  RequisitePrefetch& operator=(const RequisitePrefetch&) = delete;

  // The answer for requisite, the one page's Next() named last. Once
  // halted() holds it is a requisite not fetched (for the one a Stop or
  // Skip cut off, with the reason FetchRequisite gives it), and nothing
  // fetches any more.
  offline::FetchedRequisite Fetch(const offline::Requisite& requisite,
                                  const offline::SinglePage& page,
                                  const std::function<bool()>& halted);

  // Requisites fetching or fetched and not yet asked for.
  std::size_t held() const { return ahead_.size(); }

 private:
  struct Ahead {
    std::string address;
    std::unique_ptr<PooledRequisite> fetch;
    std::optional<offline::FetchedRequisite> answer;
  };

  // Sets address going at the end of the row.
  void Add(const std::string& address);
  void CancelAll();

  FetchPool& pool_;
  platform::Clock& clock_;
  platform::TimerSource& timers_;
  platform::EventPump& events_;
  platform::MessageLog& log_;
  const PooledRequisite::Rules rules_;
  const std::size_t window_;
  // In page order: the one asked for first, if it is fetching.
  std::deque<Ahead> ahead_;
};

}  // namespace vok::run
