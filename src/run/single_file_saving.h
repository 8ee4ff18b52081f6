#pragma once

#include <functional>
#include <string>

#include "net/answer_head.h"
#include "output/line_file.h"
#include "platform/clock.h"
#include "platform/event_pump.h"
#include "platform/message_log.h"
#include "platform/timer.h"
#include "run/fetch_pool.h"
#include "run/page_saving.h"
#include "run/requisite_fetch.h"
#include "run/transport.h"

namespace vok::run {

// With links fetched at once, where a page's requisites go: through the
// links' pool, several at a time (RequisitePrefetch, as many as the pool
// has connections), each under the transport's deadline for one exchange.
// The pool's connections carry the check of where links may lead.
struct PooledRequisites {
  FetchPool& pool;
  platform::Clock& clock;
  platform::TimerSource& timers;
  platform::EventPump& events;
  int deadline_ms = 0;
  std::string deadline_text;
};

// The step of a run that makes a stored HTML page one file
// (SaveAsSingleFile), its requisites fetched over the run's transport one
// at a time (FetchRequisite, by rules), or through pooled when it is given
// (same answers, several at a time); logs what it embedded and left out
// ("12 requisites embedded, 1 left out") and lists each left out in
// bad_links with its reason. halted tells a Stop or Skip, which ends the
// fetching at once. True when one did.
bool SaveSingleFileStep(Transport& transport, platform::MessageLog& log,
                        output::LineFile& bad_links, const SavedPage& page,
                        const net::AnswerHead& head, const PageSaving& saving,
                        const StoredPages& stored, const RequisiteRules& rules,
                        const std::function<bool()>& halted,
                        const PooledRequisites* pooled = nullptr);

}  // namespace vok::run
