#pragma once

#include <QAbstractEventDispatcher>
#include <QEventLoop>

#include "platform/error_record.h"
#include "platform/socket.h"

namespace vok::platform {

// How a socket's wait for the network ended.
enum class WaitOutcome { kDone, kTimedOut, kCancelled };

// The rounds of a socket's wait: processes the thread's events a round at a
// time until, asked in this order after every round, *cancelled is set
// (Cancel(), or a Close from a handler inside the wait), done() holds, or
// *timed_out is set (by the wait's timer). A cancel wins over whatever else
// happened in the same round: a Stop must never be taken for a clean end of
// the data. Whatever ends the wait must be an event of some round, or wake
// the dispatcher.
template <typename Done>
WaitOutcome RunWaitRounds(QAbstractEventDispatcher& dispatcher, const bool& cancelled,
                          const bool& timed_out, Done done) {
  for (;;) {
    dispatcher.processEvents(QEventLoop::WaitForMoreEvents);
    if (cancelled) return WaitOutcome::kCancelled;
    if (done()) return WaitOutcome::kDone;
    if (timed_out) return WaitOutcome::kTimedOut;
  }
}

// The reason of a wait that ended in a time-out or a cancel, in the texts
// every socket gives for them.
inline void SetWaitError(WaitOutcome outcome, ErrorRecord* error) {
  if (outcome == WaitOutcome::kCancelled)
    error->Set(kSocketCancelledText, kCancelledNumber);
  else
    error->Set(kSocketTimedOutText, kTimedOutNumber);
}

}  // namespace vok::platform
