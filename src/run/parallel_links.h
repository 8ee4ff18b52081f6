#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/web_request.h"
#include "platform/clock.h"
#include "platform/message_log.h"
#include "platform/timer.h"
#include "run/fetch_pool.h"
#include "run/link_order.h"
#include "run/pooled_link.h"

namespace vok::run {

// The links of a run fetched at once, and what the run writes of them put
// back into the order of a run that takes one link at a time.
//
// The run is a row of slots, each one step a sequential run would take in
// turn: a result-page attempt, or one link. A slot gathers the messages
// told while its step runs and comes to its turn once every slot before it
// has had its own: then its messages are shown and, for a link, its
// outcome is released (LinkOrder). Links are fetched by PooledLink through
// one FetchPool, each into a file under a temporary name that the run
// renames at the link's turn.
//
// What comes to its turn is queued as Turns, which the run takes (Peek,
// Pop) and writes; on_turn hears each one queued, from an event. Must live
// on one thread with its pool's connections and timers.
class ParallelLinks {
 public:
  enum class SlotKind { kResultPage, kLink };

  struct Slot {
    SlotKind kind = SlotKind::kLink;
    // For a link: as the result page gave it.
    std::string link;
    bool in_skip_range = false;  // not fetched: the From and To boxes skip it
    bool last = false;           // the link limit was reached with it
    bool skipped = false;        // a Skip ended its fetch
    PooledLink::Result result;
    // Its page, until its turn gives it its name; empty when it has none.
    std::string temporary_file;
    std::unique_ptr<PooledLink> fetch;
  };

  // A message shown, or a slot whose turn has come (release).
  struct Turn {
    std::size_t slot = 0;
    bool release = false;
    std::string message;  // when not a release
  };

  // Writes a slot's messages: Tell for every line.
  class SlotLog : public platform::MessageLog {
   public:
    SlotLog(ParallelLinks& links, std::size_t slot) : links_(links), slot_(slot) {}
    void LogMessage(const std::string& text) override { links_.Tell(slot_, text); }

   private:
    ParallelLinks& links_;
    std::size_t slot_;
  };

  ParallelLinks(FetchPool::ConnectionFactory make_connection, platform::Clock& clock,
                platform::TimerSource& timers, FetchLimits limits, std::function<void()> on_turn);
  // Stops everything still running (StopAll).
  ~ParallelLinks();

  ParallelLinks(const ParallelLinks&) = delete;
  ParallelLinks& operator=(const ParallelLinks&) = delete;

  // Adds a slot at the end of the row; its index.
  std::size_t Open(SlotKind kind);
  Slot& slot(std::size_t index) { return slots_[index]; }
  // A message of the slot's step, shown in its turn.
  void Tell(std::size_t slot, std::string message);
  // The slot's step is over without a fetch of the pool (a result-page
  // attempt, a link skipped by range or not asked for).
  void Close(std::size_t slot);
  // Fetches the slot's link into rules.page.file_name, which becomes its
  // temporary file; the slot's step ends with the fetch.
  void Fetch(std::size_t slot, const net::RequestTarget& target, std::string address,
             PooledLink::Rules rules);
  // Skip: ends the fetch of a link slot still fetching; false when it is
  // not.
  bool Skip(std::size_t slot);
  // Stop: every fetch and connection ends at once; no turn comes any more,
  // and every temporary file goes.
  void StopAll();

  // The pool the links go through, which their pages' requisites share.
  FetchPool& pool() { return pool_; }

  // The next turn to take, and taking it.
  const Turn* Peek() const { return turns_.empty() ? nullptr : &turns_.front(); }
  void Pop() { turns_.pop_front(); }
  // Every slot has come to its turn, and every turn was taken.
  bool Finished() const { return order_.next() == slots_.size() && turns_.empty(); }

 private:
  void Released(std::size_t slot);
  void Queue(Turn turn);

  FetchPool pool_;
  platform::Clock& clock_;
  platform::TimerSource& timers_;
  std::function<void()> on_turn_;
  std::deque<Slot> slots_;
  std::deque<Turn> turns_;
  std::vector<std::unique_ptr<PooledLink>> retired_;
  LinkOrder order_;
  bool stopped_ = false;
};

}  // namespace vok::run
