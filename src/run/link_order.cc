#include "run/link_order.h"

#include <utility>

namespace vok::run {

LinkOrder::LinkOrder(Release release, Discard discard, std::size_t first)
    : release_(std::move(release)), discard_(std::move(discard)), next_(first) {}

LinkOrder::~LinkOrder() { DiscardHeld(); }

void LinkOrder::Complete(std::size_t link, LinkOutcome outcome) {
  if (stopped_ || link < next_ || held_.count(link) != 0) {
    // After a Stop nothing more is written; a link told twice (or one whose
    // turn is over) is a fault of the caller that must not cost a file.
    if (!outcome.temporary_file.empty()) discard_(outcome.temporary_file);
    return;
  }
  held_.emplace(link, std::move(outcome));
  for (auto it = held_.find(next_); it != held_.end(); it = held_.find(next_)) {
    LinkOutcome turn = std::move(it->second);
    held_.erase(it);
    ++next_;
    release_(next_ - 1, turn);
  }
}

void LinkOrder::DiscardHeld() {
  stopped_ = true;
  for (auto& [link, outcome] : held_)
    if (!outcome.temporary_file.empty()) discard_(outcome.temporary_file);
  held_.clear();
}

}  // namespace vok::run
