#pragma once

#include <functional>

#include "net/answer_head.h"
#include "output/line_file.h"
#include "platform/message_log.h"
#include "run/page_saving.h"
#include "run/requisite_fetch.h"
#include "run/transport.h"

namespace vok::run {

// The step of a run that makes a stored HTML page one file
// (SaveAsSingleFile), its requisites fetched over the run's transport
// (FetchRequisite, by rules); logs what it embedded and left out ("12
// requisites embedded, 1 left out") and lists each left out in bad_links
// with its reason. halted tells a Stop or Skip, which ends the fetching at
// once. True when one did.
bool SaveSingleFileStep(Transport& transport, platform::MessageLog& log,
                        output::LineFile& bad_links, const SavedPage& page,
                        const net::AnswerHead& head, const PageSaving& saving,
                        const StoredPages& stored, const RequisiteRules& rules,
                        const std::function<bool()>& halted);

}  // namespace vok::run
