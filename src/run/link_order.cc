#include "run/link_order.h"

#include <utility>

namespace vok::run {

LinkOrder::LinkOrder(Release release, Discard discard, std::size_t first, Show show)
    : release_(std::move(release)),
      discard_(std::move(discard)),
      show_(std::move(show)),
      next_(first) {}

void LinkOrder::Tell(std::size_t link, std::string message) {
  if (stopped_ || link < next_ || held_.count(link) != 0) return;
  told_[link].push_back(std::move(message));
  if (link == next_) ShowTold();
}

void LinkOrder::ShowTold() {
  const auto it = told_.find(next_);
  if (it == told_.end()) return;
  const std::vector<std::string> messages = std::move(it->second);
  told_.erase(it);
  for (const std::string& message : messages) {
    shown_link_ = next_;
    if (show_) show_(next_, message);
  }
}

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
    ShowTold();
    // The release writes what the link has left to say.
    shown_link_ = next_;
    ++next_;
    release_(next_ - 1, turn);
  }
  // The link now at the front shows what it has told while it waited.
  ShowTold();
}

void LinkOrder::DiscardHeld() {
  stopped_ = true;
  for (auto& [link, outcome] : held_)
    if (!outcome.temporary_file.empty()) discard_(outcome.temporary_file);
  held_.clear();
  told_.clear();
}

}  // namespace vok::run
