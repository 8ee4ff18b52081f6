/*
 * Runs link fetches side by side and hands their results on in slot order. A fetch that ends
 * completes its slot in order_, which calls back into Released and the message callback; both
 * queue a Turn and wake the run through on_turn_. A slot is opened first, then told its messages,
 * then ended once by Close, Fetch or Skip.
 */
#include "run/parallel_links.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace vok::run {
namespace {

void RemoveFile(const std::string& name) {
  std::error_code ignored;
  std::filesystem::remove(name, ignored);
}

}  // namespace

ParallelLinks::ParallelLinks(FetchPool::ConnectionFactory make_connection, platform::Clock& clock,
                             platform::TimerSource& timers, FetchLimits limits,
                             std::function<void()> on_turn)
    : pool_(std::move(make_connection), clock, timers, limits),
      clock_(clock),
      timers_(timers),
      on_turn_(std::move(on_turn)),
      order_([this](std::size_t slot, LinkOutcome&) { Released(slot); }, RemoveFile, 0,
             [this](std::size_t slot, const std::string& message) {
               Queue(Turn{slot, false, message});
             }) {}

ParallelLinks::~ParallelLinks() { StopAll(); }

std::size_t ParallelLinks::Open(SlotKind kind) {
  // A deque that grows at its end keeps references to its elements valid, so a caller may hold a
  // Slot& while more slots are opened.
  slots_.emplace_back();
  slots_.back().kind = kind;
  return slots_.size() - 1;
}

void ParallelLinks::Tell(std::size_t slot, std::string message) {
  order_.Tell(slot, std::move(message));
}

void ParallelLinks::Close(std::size_t slot) { order_.Complete(slot, LinkOutcome{}); }

void ParallelLinks::Fetch(std::size_t slot, const net::RequestTarget& target, std::string address,
                          PooledLink::Rules rules) {
  retired_.clear();
  Slot& held = slots_[slot];
  held.temporary_file = rules.page.file_name;
  held.fetch = std::make_unique<PooledLink>(pool_, clock_, timers_);
  held.fetch->Start(target, std::move(address), std::move(rules),
                    [this, slot](PooledLink::Result& result) {
                      Slot& done = slots_[slot];
                      done.result = std::move(result);
                      LinkOutcome outcome;
                      // Only a finished page carries its file into the order; after a failure the
                      // name is cleared, so StopAll has no file to remove for it.
                      if (done.result.outcome == PageFetch::Outcome::kDone)
                        outcome.temporary_file = done.temporary_file;
                      else
                        done.temporary_file.clear();
                      order_.Complete(slot, std::move(outcome));
                    });
}

bool ParallelLinks::Skip(std::size_t slot) {
  if (slot >= slots_.size()) return false;
  Slot& held = slots_[slot];
  if (!held.fetch || !held.fetch->running()) return false;
  held.fetch->Cancel();
  // The flag and the empty name are set before Complete, which can release the slot and let the
  // run read them at once.
  held.skipped = true;
  held.temporary_file.clear();
  order_.Complete(slot, LinkOutcome{});
  return true;
}

void ParallelLinks::StopAll() {
  if (stopped_) return;
  // Set before anything is cancelled, so that Queue drops turns released meanwhile and a second
  // call, such as the destructor's after a Stop, does nothing.
  stopped_ = true;
  for (Slot& held : slots_) {
    if (held.fetch) held.fetch->Cancel();
  }
  pool_.CancelAll();
  order_.DiscardHeld();
  // Links released but not yet written keep their pages only till now.
  for (const Turn& turn : turns_) {
    Slot& held = slots_[turn.slot];
    if (turn.release && !held.temporary_file.empty()) RemoveFile(held.temporary_file);
  }
  turns_.clear();
}

void ParallelLinks::Released(std::size_t slot) {
  Slot& held = slots_[slot];
  // Its fetch is over; what it holds goes once no call of it can be on the
  // stack (at the next Fetch).
  if (held.fetch) retired_.push_back(std::move(held.fetch));
  Queue(Turn{slot, true, {}});
}

void ParallelLinks::Queue(Turn turn) {
  if (stopped_) return;
  // The turn is queued before on_turn_ runs, because the run may take it from inside that call.
  turns_.push_back(std::move(turn));
  if (on_turn_) on_turn_();
}

}  // namespace vok::run
