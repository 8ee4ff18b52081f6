#include "run/requisite_prefetch.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vok::run {
namespace {

// The longest one wait for events lasts before halted() is read again;
// the answer asked for, and a Stop, end it at once.
constexpr int kPollMs = 100;

}  // namespace

RequisitePrefetch::RequisitePrefetch(FetchPool& pool, platform::Clock& clock,
                                     platform::TimerSource& timers, platform::EventPump& events,
                                     platform::MessageLog& log, PooledRequisite::Rules rules,
                                     std::size_t window)
    : pool_(pool),
      clock_(clock),
      timers_(timers),
      events_(events),
      log_(log),
      rules_(std::move(rules)),
      window_(std::max<std::size_t>(window, 1)) {}

RequisitePrefetch::~RequisitePrefetch() { CancelAll(); }

offline::FetchedRequisite RequisitePrefetch::Fetch(const offline::Requisite& requisite,
                                                   const offline::SinglePage& page,
                                                   const std::function<bool()>& halted) {
  if (halted()) {
    CancelAll();
    return {};
  }
  // The row follows the page's order; one that went another way (which a
  // page does not) starts again.
  if (!ahead_.empty() && ahead_.front().address != requisite.address) CancelAll();
  if (ahead_.empty()) Add(requisite.address);
  const std::vector<offline::Requisite> upcoming = page.Upcoming(window_ - 1);
  for (std::size_t i = 0; i < upcoming.size(); ++i) {
    const std::size_t at = i + 1;
    if (at < ahead_.size() && ahead_[at].address == upcoming[i].address) continue;
    while (ahead_.size() > at) ahead_.pop_back();
    Add(upcoming[i].address);
  }
  while (!ahead_.front().answer) {
    if (halted()) {
      offline::FetchedRequisite cancelled;
      cancelled.reason = ahead_.front().fetch->CancelledReason();
      CancelAll();
      return cancelled;
    }
    events_.WaitForEvents(kPollMs);
  }
  offline::FetchedRequisite answer = std::move(*ahead_.front().answer);
  ahead_.pop_front();
  return answer;
}

void RequisitePrefetch::Add(const std::string& address) {
  ahead_.push_back(Ahead{address, std::make_unique<PooledRequisite>(pool_, clock_, timers_, log_),
                         std::nullopt});
  PooledRequisite* fetch = ahead_.back().fetch.get();
  fetch->Start(address, rules_, [this, fetch](offline::FetchedRequisite& fetched) {
    const auto held = std::find_if(ahead_.begin(), ahead_.end(), [fetch](const Ahead& ahead) {
      return ahead.fetch.get() == fetch;
    });
    if (held == ahead_.end()) return;
    held->answer = std::move(fetched);
    // The wait for the one asked for ends now.
    if (held == ahead_.begin()) events_.Interrupt();
  });
}

void RequisitePrefetch::CancelAll() { ahead_.clear(); }

}  // namespace vok::run
